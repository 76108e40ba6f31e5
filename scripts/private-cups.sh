#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A private CUPS scheduler for the print test, so that running the tests never changes the
# machine's printers or its default printer: its own configuration, spool, logs and socket,
# all in one folder, reached through CUPS_SERVER=FOLDER/cups.sock. Its only queue, PDF, made the
# default, has the cups-pdf printer's driver; its output goes to /dev/null, because the cups-pdf
# backend would write into the job owner's home (it reads only /etc/cups/cups-pdf.conf). What the
# print test reads is the document kept in the spool, FOLDER/spool/d<job>-001.
#
#   private-cups.sh start FOLDER   start it in FOLDER (an empty folder; root needed)
#   private-cups.sh stop FOLDER    stop it and remove FOLDER
#   private-cups.sh halt FOLDER    stop the scheduler but keep FOLDER, its queue and spool, as
#                                  a print service that is not running (for the print test)
#   private-cups.sh resume FOLDER  start the halted scheduler again
#
# Every step has a time limit, so the script never hangs a test run.
set -euo pipefail

usage() { echo "usage: private-cups.sh start|stop|halt|resume FOLDER" >&2; exit 2; }
[[ $# -eq 2 ]] || usage
action="$1"
folder="$2"
[[ $folder == /* ]] || folder="$PWD/$folder"

queue=PDF
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
socket="$folder/cups.sock"
pid_file="$folder/cupsd.pid"

halt() {
    if [[ -f $pid_file ]]; then
        local pid
        pid="$(cat "$pid_file")"
        # A minute for a clean exit, in which cupsd writes down its jobs; then no mercy.
        if kill "$pid" 2>/dev/null; then
            local end=$((SECONDS + 60))
            while [[ $SECONDS -lt $end ]] && kill -0 "$pid" 2>/dev/null; do
                sleep 0.1
            done
            kill -KILL "$pid" 2>/dev/null || true
        fi
        rm -f "$pid_file"
    fi
}

# In the foreground (-f) under our own control; the pid file lets stop find it.
launch() {
    cupsd -f -c "$folder/etc/cupsd.conf" -s "$folder/etc/cups-files.conf" </dev/null >>"$folder/log/cupsd.out" 2>&1 &
    echo $! >"$pid_file"
    export CUPS_SERVER="$socket"
    # Generous limits: a machine busy with other work starts cupsd slowly.
    local end=$((SECONDS + 120))
    while [[ $SECONDS -lt $end ]]; do
        [[ -S $socket ]] && timeout 60 lpstat -r 2>/dev/null | grep -q "is running" && break
        sleep 0.1
    done
    if ! timeout 60 lpstat -r 2>/dev/null | grep -q "is running"; then
        echo "private-cups.sh: cupsd did not start:" >&2
        cat "$folder/log/cupsd.out" "$folder/log/error_log" >&2 2>/dev/null || true
        exit 1
    fi
}

case "$action" in
stop) halt; rm -rf "$folder"; exit 0 ;;
halt) halt; exit 0 ;;
resume)
    [[ -f $folder/etc/cupsd.conf ]] || { echo "private-cups.sh: no private CUPS in $folder" >&2; exit 1; }
    [[ -f $pid_file ]] && kill -0 "$(cat "$pid_file")" 2>/dev/null && exit 0
    launch
    exit 0
    ;;
start) ;;
*) usage ;;
esac

if [[ $(id -u) -ne 0 ]]; then
    echo "private-cups.sh: needs root (cupsd runs its filters as the user lp)." >&2
    exit 1
fi
for tool in cupsd lpadmin lpstat; do
    command -v "$tool" >/dev/null ||
        { echo "private-cups.sh: $tool is missing (packages cups, printer-driver-cups-pdf)." >&2; exit 1; }
done
if [[ ! -f $ppd ]]; then
    echo "private-cups.sh: the cups-pdf driver is missing (package printer-driver-cups-pdf)." >&2
    exit 1
fi
if [[ ${#socket} -ge 100 ]]; then
    echo "private-cups.sh: the socket path $socket is too long for a local socket." >&2
    exit 1
fi

mkdir -p "$folder"
# The filters run as lp and read the jobs under this folder.
chmod 0755 "$folder"
mkdir -p "$folder"/{etc,spool/tmp,cache,state,log}
chmod 0710 "$folder/spool"
chgrp lp "$folder/spool"
chmod 1770 "$folder/spool/tmp"
chgrp lp "$folder/spool/tmp"

cat >"$folder/etc/cups-files.conf" <<CONF
ServerRoot $folder/etc
RequestRoot $folder/spool
TempDir $folder/spool/tmp
CacheDir $folder/cache
StateDir $folder/state
ErrorLog $folder/log/error_log
AccessLog $folder/log/access_log
PageLog $folder/log/page_log
SystemGroup root
PeerCred on
FileDevice Yes
CONF
cat >"$folder/etc/cupsd.conf" <<CONF
Listen $socket
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
LogLevel warn
# The print test reads the document of each job back from the spool.
PreserveJobFiles Yes
PreserveJobHistory Yes
# Local clients only: the socket is the one way in.
<Location />
  Order allow,deny
  Allow localhost
</Location>
CONF
launch
timeout 120 lpadmin -p "$queue" -E -v file:///dev/null -P "$ppd" 2>&1 | grep -v "drivers are deprecated" >&2 || true
timeout 120 lpadmin -d "$queue"
if ! timeout 60 lpstat -d | grep -q ": $queue\$"; then
    echo "private-cups.sh: the queue $queue did not become the default printer." >&2
    exit 1
fi
echo "private CUPS running: CUPS_SERVER=$socket, default printer $queue"
