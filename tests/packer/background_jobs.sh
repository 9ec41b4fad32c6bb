# Sourced by the tests that interrupt the real packer: start QUILLSPAN ARGS... in the
# background and wait for its end, with every signal at its default action.
#
# Background jobs get their own process group, as a terminal's would, and every signal
# its default action even where whoever started the test ignores some (a shell ignores
# SIGINT in its background jobs): the packer keeps what it was told to ignore.
set -m
# Started in the background, it is the job itself ($! its pid), not a shell around it.
start() { exec env --default-signal=INT,TERM,HUP,PIPE "$quillspan" "$@"; }
# The job's status, in $status, once it has ended, after a kill -CONT: wait also returns
# 128 + SIGSTOP when it saw the job stopped and not yet going on.
wait_for_end() {
  status=147
  while [ $status = 147 ]; do
    status=0
    wait "$1" || status=$?
  done
}
