# The DOSBox configuration every run of the project uses, sourced by the
# scripts and tests that start DOSBox:
#
#   dosbox_conf [machine=M] [memsize=MB] [cycles=N] [captures=DIR] -- LINE...
#
# prints a conf on standard output: the given machine (default svga_s3), the
# normal core with a fixed cycle count (default 20000) so that a run repeats
# exactly, no sound devices, and the LINEs as its [autoexec] section.
dosbox_conf() {
  local machine=svga_s3 memsize=16 cycles=20000 captures=
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    case $1 in
      machine=*) machine=${1#*=} ;;
      memsize=*) memsize=${1#*=} ;;
      cycles=*) cycles=${1#*=} ;;
      captures=*) captures=${1#*=} ;;
      *) echo "dosbox_conf: unknown setting $1" >&2; return 1 ;;
    esac
    shift
  done
  [ $# -gt 0 ] && shift
  cat <<CONF
[sdl]
fullscreen=false
output=surface
autolock=false
[dosbox]
machine=$machine
memsize=$memsize
${captures:+captures=$captures}
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=normal
cputype=386
cycles=fixed $cycles
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
oplmode=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[dos]
keyboardlayout=none
[autoexec]
CONF
  printf '%s\n' "$@"
}
