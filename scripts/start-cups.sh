#!/usr/bin/env bash
# Starts the CUPS scheduler (directly, for machines without systemd) and makes a cups-pdf
# queue named PDF the default printer, so that the real print test has a spooler to print
# on. Safe to run again: a running scheduler is reused and the queue is set up again.
# Needs root. Every step has a time limit, so the script never hangs a test run.
set -euo pipefail

queue=PDF
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
socket=/run/cups/cups.sock

if [[ $(id -u) -ne 0 ]]; then
    echo "start-cups.sh: needs root to start cupsd and add a printer." >&2
    exit 1
fi
for tool in cupsd lpadmin lpstat; do
    if ! command -v "$tool" >/dev/null; then
        echo "start-cups.sh: $tool is missing (packages cups, printer-driver-cups-pdf)." >&2
        exit 1
    fi
done
if [[ ! -f $ppd || ! -x /usr/lib/cups/backend/cups-pdf ]]; then
    echo "start-cups.sh: the cups-pdf driver is missing (package printer-driver-cups-pdf)." >&2
    exit 1
fi

scheduler_running() {
    timeout 5 lpstat -r 2>/dev/null | grep -q "is running"
}

if ! scheduler_running; then
    # Without systemd nobody creates the socket's folder.
    mkdir -p /run/cups
    # cupsd puts itself in the background once it is listening.
    timeout 30 cupsd
    for _ in $(seq 1 60); do
        [[ -S $socket ]] && scheduler_running && break
        sleep 0.5
    done
    if ! scheduler_running; then
        echo "start-cups.sh: cupsd did not start; see /var/log/cups/error_log." >&2
        exit 1
    fi
fi

timeout 30 lpadmin -p "$queue" -E -v cups-pdf:/ -P "$ppd"
timeout 30 lpadmin -d "$queue"
if ! timeout 5 lpstat -d | grep -q ": $queue\$"; then
    echo "start-cups.sh: the queue $queue did not become the default printer." >&2
    exit 1
fi
echo "CUPS is running; default printer: $queue"
