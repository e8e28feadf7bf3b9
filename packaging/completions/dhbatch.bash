# bash completion for dhbatch
_dhbatch() {
  local cur prev words cword
  _init_completion || return

  local commands="assess scan expand model fields files terms phrases results xref summary stats report"
  local selection="--include --iinclude --exclude --type --no-ignore --hidden --binary"
  local reading_options="--source-format --debug-lines --tab-width --encoding --record-length
    --copybook-path --copybook-ext"
  local scan_options="--fuzzy --comment-column --comment-code --from-environment-division --terms
    --default-terms --jobs $selection --files-from --null --config --source-root
    $reading_options"
  local output_options="--format --output --no-reports --baseline --fail-on"
  local stats_options="--cost-per-line --hourly-rate --hours-per-year"
  local html_options="--html --baseline --html-max-hits"

  case $prev in
    --data-dir | --copybook-path)
      _filedir -d
      return
      ;;
    --terms | --files-from | --config | --output | --baseline | --html | --seeds)
      _filedir
      return
      ;;
    --source-root)
      _filedir -d
      return
      ;;
    --format)
      if [[ " ${words[*]} " == *" fields "* ]]; then
        COMPREPLY=($(compgen -W "jsonl sarif" -- "$cur"))
      else
        COMPREPLY=($(compgen -W "jsonl sarif csv" -- "$cur"))
      fi
      return
      ;;
    --fail-on)
      COMPREPLY=($(compgen -W "new any" -- "$cur"))
      return
      ;;
    --dialect)
      COMPREPLY=($(compgen -W "ibm default" -- "$cur"))
      return
      ;;
    --type)
      COMPREPLY=($(compgen -W "cobol" -- "$cur"))
      return
      ;;
    --fuzzy)
      COMPREPLY=($(compgen -W "constrained 75 50 25" -- "$cur"))
      return
      ;;
    --source-format)
      COMPREPLY=($(compgen -W "whole fixed free auto" -- "$cur"))
      return
      ;;
    --debug-lines)
      COMPREPLY=($(compgen -W "code comment" -- "$cur"))
      return
      ;;
    --encoding)
      COMPREPLY=($(compgen -W "latin1 utf8 ibm037 ibm1140 ibm500 ibm273 auto" -- "$cur"))
      return
      ;;
    --comment-column | --comment-code | --include | --iinclude | --exclude | --jobs | \
      --cost-per-line | --hourly-rate | --hours-per-year | --html-max-hits | --lock-wait | \
      --tab-width | --record-length | --copybook-ext | --horizon | --as-of | --seed)
      return
      ;;
  esac

  local i command=
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --data-dir | --lock-wait) ((i++)) ;;
      -*) ;;
      *)
        command=${words[i]}
        break
        ;;
    esac
  done

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "--data-dir --verbose --lock-wait --help --version" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi

  local subcommands= options="--help"
  case $command in
    assess) options+=" $scan_options $stats_options $html_options" ;;
    scan) options+=" $scan_options $output_options" ;;
    expand) options+=" $reading_options" ;;
    model) options+=" $reading_options $selection --files-from --null --jobs --dialect --output" ;;
    fields)
      options+=" $reading_options $selection --files-from --null --jobs --dialect --horizon --as-of
        --seed --seeds --format --output --source-root --baseline --fail-on"
      ;;
    files) subcommands="add list clear" options+=" $selection" ;;
    terms)
      subcommands="list add defaults clear noise"
      [[ ${words[i + 1]} == noise ]] && options+=" --terms --fuzzy --include"
      ;;
    phrases) subcommands="add" ;;
    xref) options+=" --sort-only" ;;
    stats) options+=" $stats_options" ;;
    report) options+=" $html_options --source-root" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ -n $subcommands && $((cword - i)) -eq 1 ]]; then
    COMPREPLY=($(compgen -W "$subcommands" -- "$cur"))
  elif [[ $command == assess || $command == scan || $command == expand || $command == model ||
    $command == fields ||
    $command == files ||
    ($command == terms && ${words[i + 1]} == noise) ]]; then
    _filedir
  fi
}
complete -F _dhbatch dhbatch
