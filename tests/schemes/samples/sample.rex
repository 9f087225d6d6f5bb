/* REXX: report file sizes
   /* nested comment */
   still in the outer comment */
parse arg files
total = 0
count = 0
do i = 1 to words(files)
  file = word(files, i)
  if stream(file, 'c', 'query exists') = '' then do
    say 'Missing:' file
    iterate
  end
  size = chars(file)
  total = total + size
  count = count + 1
end
select
  when count = 0 then say "No files"
  when count = 1 then say "One file of" total 'bytes'
  otherwise
    say count "files," total "bytes, it''s" 1.5e3 / 2
end
call report total
exit 0

report: procedure
  arg n
  say 'Average:' n % 2 '0A'x
  return
