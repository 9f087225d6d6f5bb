#!/usr/bin/env tclsh
# Word counter
package require Tcl 8.6

namespace eval ::count {
    variable total 0
}

proc ::count::words {file} {
    variable total
    set fh [open $file r]
    set n 0
    while {[gets $fh line] >= 0} {
        incr n [llength [split $line]]  ;# words on this line
    }
    close $fh
    set total [expr {$total + $n}]
    return $n
}

set files $argv
if {[llength $files] == 0} {
    puts stderr "usage: count.tcl file ..."
    exit 1
} else {
    foreach f $files {
        puts "$f: [::count::words $f] words\t(${f})"
    }
}
set ratio [expr {0x1F * 1.5e2 / 3}]
array set colours {red #f00 green #0f0}
button .b -text "Quit" -command {exit 0}
pack .b -side left
puts "Total: $::count::total, colours($colours(red))"
