#!/usr/bin/perl
use strict;
use warnings;

=pod

Reports the sizes of the files named on the command line.

=cut

my %size;
my @files = @ARGV;
my $total = 0x10 + 1_000 + 2.5e1;
my $re = qr{\.txt$}i;
foreach my $file (@files) {
    next unless -e $file;
    if ($file =~ m/\.(?:log|tmp)$/) {
        (my $name = $file) =~ s/\.\w+$/.bak/g;
        $size{$name} = -s $file;
    }
    $total += $size{$file} // 0;   # running total
}
my @words = qw(alpha beta gamma);
my $msg = "Total: $total bytes in @{[ scalar @files ]} files\n";
my $raw = 'no $interpolation here';
(my $up = $msg) =~ tr/a-z/A-Z/;
print <<"END";
Report for $0
  files: $#files
END
print <<'RAW';
literal $text
RAW
sub report {
    my ($h) = @_;
    return join ", ", map { "$_=$h->{$_}" } sort keys %$h;
}
print report(\%size), "\n" if $total > 0;
__END__
data that is not code
