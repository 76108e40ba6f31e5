# SPDX-License-Identifier: MIT
# scdoc starts a paragraph (.P) around every block, also where nothing follows, where a
# section has just begun, or just before the end of an indented block; man page checkers
# warn about each. This drops those paragraph macros, or moves one past the end of its
# indented block, so that the page reads as before and checks clean.
/^\.P$/ { pending = 1; next }
pending && /^\.RE( |$)/ { print; previous = $0; next }
{
    if (pending && $0 !~ /^\.(SH|SS|P|PP|TP)( |$)/ && previous !~ /^\.(TH|SH|SS)( |$)/)
        print ".P"
    pending = 0
    print
    previous = $0
}
