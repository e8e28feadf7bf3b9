# fish completion for dhbatch
set -l commands assess scan expand model fields files terms phrases results xref summary stats report

complete -c dhbatch -f
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -l data-dir -r -a '(__fish_complete_directories)' -d 'the data directory'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -l verbose -d 'print the progress lines on stderr'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -l lock-wait -x -d 'seconds to wait while another run uses the data directory'
complete -c dhbatch -l help -d 'show the help'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -l version -d 'show the name and version'

complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -a assess -d 'the whole assessment'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -a scan -d 'scan files for the search terms'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -a expand -d 'print a source file with its copybooks in place'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -a model -d 'the data items of COBOL programs as JSON Lines'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -a fields -d 'date items, the lines that touch them and their risks'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -a files -d 'keep scan.txt, the list of files to scan'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -a terms -d 'keep user.txt, the search terms'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -a phrases -d 'append boolean phrases to user.txt'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -a results -d 'print the last scan report'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -a xref -d 'cross reference of the last scan'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -a summary -d 'summary of the last scan'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -a stats -d 'statistics and cost estimate of the last scan'
complete -c dhbatch -n "not __fish_seen_subcommand_from $commands" -a report -d 'the assessment of the last scan as one HTML page'

set -l scanning "__fish_seen_subcommand_from assess scan"
complete -c dhbatch -n $scanning -F
complete -c dhbatch -n $scanning -l fuzzy -x -a 'constrained 75 50 25' -d 'how loosely a term may match'
complete -c dhbatch -n $scanning -l comment-column -x -d 'column of the comment code'
complete -c dhbatch -n $scanning -l comment-code -x -d 'comment code of one or two characters'
complete -c dhbatch -n $scanning -l from-environment-division -d 'test each file from its ENVIRONMENT DIVISION on'
complete -c dhbatch -n $scanning -l include -x -d 'scan only the files of walked directories that match'
complete -c dhbatch -n $scanning -l jobs -x -d 'files scanned at once'
set -l reading "__fish_seen_subcommand_from assess scan expand model fields"
complete -c dhbatch -n "__fish_seen_subcommand_from expand model fields" -F
complete -c dhbatch -n $reading -l source-format -x -a 'whole fixed free auto' -d 'which part of each line is matched'
complete -c dhbatch -n $reading -l debug-lines -x -a 'code comment' -d 'debugging lines of fixed format'
complete -c dhbatch -n $reading -l tab-width -x -d 'columns from one tab stop to the next'
complete -c dhbatch -n $reading -l encoding -x -a 'latin1 utf8 ibm037 ibm1140 ibm500 ibm273 auto' -d 'character set of the sources'
complete -c dhbatch -n $reading -l record-length -x -d 'bytes of each record of files without line ends'
complete -c dhbatch -n $reading -l copybook-path -x -a '(__fish_complete_directories)' -d 'follow COPY: a folder of copybooks'
complete -c dhbatch -n $reading -l copybook-ext -x -d 'endings tried after a copybook name'
complete -c dhbatch -n $scanning -l terms -r -F -d 'search for the entries of this file'
complete -c dhbatch -n $scanning -l default-terms -d 'search for the shipped default terms'
complete -c dhbatch -n $scanning -l files-from -r -F -d 'scan the names listed in this file'
complete -c dhbatch -n $scanning -l null -d 'the --files-from names end at NUL bytes'
complete -c dhbatch -n $scanning -l config -r -F -d 'read default options from this file'
complete -c dhbatch -n $scanning -l source-root -x -a '(__fish_complete_directories)' -d 'the top of the repository'
set -l selecting "__fish_seen_subcommand_from assess scan files model fields"
complete -c dhbatch -n $selecting -l iinclude -x -d 'as --include, letters in either case'
complete -c dhbatch -n $selecting -l exclude -x -d 'leave out the files and directories that match'
complete -c dhbatch -n $selecting -l type -x -a cobol -d 'only COBOL sources and copybooks'
complete -c dhbatch -n $selecting -l no-ignore -d 'do not honour .gitignore, .ignore and .git/info/exclude'
complete -c dhbatch -n $selecting -l hidden -d 'walk hidden files and directories too'
complete -c dhbatch -n $selecting -l binary -d 'keep files with a NUL byte in their first 8 KiB'
set -l writing "__fish_seen_subcommand_from scan"
complete -c dhbatch -n $writing -l format -x -a 'jsonl sarif csv' -d 'also write every hit in this format'
complete -c dhbatch -n $writing -l output -r -F -d 'where --format writes'
complete -c dhbatch -n $writing -l no-reports -d 'do not write scanprt.txt, scanprt.csv and scanstat.txt'
complete -c dhbatch -n $writing -l baseline -r -F -d 'an earlier run to mark each hit new or unchanged against'
complete -c dhbatch -n $writing -l fail-on -x -a 'new any' -d 'exit status 1 when there are such hits'

set -l costing "__fish_seen_subcommand_from assess stats"
complete -c dhbatch -n $costing -l cost-per-line -x -d 'cost to fix a line of code'
complete -c dhbatch -n $costing -l hourly-rate -x -d 'cost of a programmer hour'
complete -c dhbatch -n $costing -l hours-per-year -x -d 'programmer hours per year'

set -l paging "__fish_seen_subcommand_from assess report"
complete -c dhbatch -n $paging -l html -r -F -d 'write the assessment as an HTML page (.html) or a report folder'
complete -c dhbatch -n $paging -l baseline -r -F -d 'mark the hits new since this JSON Lines or SARIF output'
complete -c dhbatch -n $paging -l html-max-hits -x -d 'refuse the page past this many hits'
complete -c dhbatch -n "__fish_seen_subcommand_from report" -l source-root -x -a '(__fish_complete_directories)' -d 'the folder the baseline fingerprints are relative to'

complete -c dhbatch -n "__fish_seen_subcommand_from files" -F
complete -c dhbatch -n "__fish_seen_subcommand_from files; and not __fish_seen_subcommand_from add list clear" -a 'add list clear'
complete -c dhbatch -n "__fish_seen_subcommand_from files" -l include -x -d 'add only the files that match'
complete -c dhbatch -n "__fish_seen_subcommand_from terms; and not __fish_seen_subcommand_from list add defaults clear noise" -a 'list add defaults clear noise'
set -l measuring "__fish_seen_subcommand_from terms; and __fish_seen_subcommand_from noise"
complete -c dhbatch -n $measuring -F
complete -c dhbatch -n $measuring -l terms -r -F -d 'measure the list in this file'
complete -c dhbatch -n $measuring -l fuzzy -x -a 'constrained 75 50 25' -d 'how loosely a term may match'
complete -c dhbatch -n $measuring -l include -x -d 'measure only the files of walked directories that match'
complete -c dhbatch -n "__fish_seen_subcommand_from phrases; and not __fish_seen_subcommand_from add" -a add
set -l modelling "__fish_seen_subcommand_from model"
complete -c dhbatch -n $modelling -l include -x -d 'model only the files of walked directories that match'
complete -c dhbatch -n $modelling -l files-from -r -F -d 'model the names listed in this file'
complete -c dhbatch -n $modelling -l null -d 'the --files-from names end at NUL bytes'
complete -c dhbatch -n $modelling -l jobs -x -d 'files modelled at once'
complete -c dhbatch -n $modelling -l dialect -x -a 'ibm default' -d 'the sizes of binary items'
complete -c dhbatch -n $modelling -l output -r -F -d 'write the records to this file'
set -l fielding "__fish_seen_subcommand_from fields"
complete -c dhbatch -n $fielding -l include -x -d 'read only the files of walked directories that match'
complete -c dhbatch -n $fielding -l files-from -r -F -d 'read the names listed in this file'
complete -c dhbatch -n $fielding -l null -d 'the --files-from names end at NUL bytes'
complete -c dhbatch -n $fielding -l jobs -x -d 'files modelled at once'
complete -c dhbatch -n $fielding -l dialect -x -a 'ibm default' -d 'the sizes of binary items'
complete -c dhbatch -n $fielding -l horizon -x -d 'years within which a break is marked'
complete -c dhbatch -n $fielding -l as-of -x -d 'the date the horizon counts from'
complete -c dhbatch -n $fielding -l seed -x -d 'a data name held to be a date item'
complete -c dhbatch -n $fielding -l seeds -r -F -d 'a file of data names held to be date items'
complete -c dhbatch -n $fielding -l format -x -a 'jsonl sarif' -d 'also write the records in this format'
complete -c dhbatch -n $fielding -l output -r -F -d 'where --format writes'
complete -c dhbatch -n $fielding -l source-root -x -a '(__fish_complete_directories)' -d 'the folder the fingerprints are relative to'
complete -c dhbatch -n $fielding -l baseline -r -F -d 'an earlier run to mark each record new or unchanged against'
complete -c dhbatch -n $fielding -l fail-on -x -a 'new any' -d 'exit status 1 when there are such risks'
complete -c dhbatch -n "__fish_seen_subcommand_from xref" -l sort-only -d 'only sort map.txt into sortmap.txt'
