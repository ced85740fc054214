# Bash completion of tessard-png: its commands, each command's options, the values of options that
# take a word from a list, and file names everywhere else (folders for the cell folders).

_tessard_png() {
    local cur prev words cword
    _init_completion || return

    local commands="info decode encode slice join grid --help --version"
    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
    fi

    case $prev in
        --filter)
            COMPREPLY=($(compgen -W "none sub up average paeth adaptive" -- "$cur"))
            return ;;
        --level)
            COMPREPLY=($(compgen -W "none default speed best" -- "$cur"))
            return ;;
        --unit)
            COMPREPLY=($(compgen -W "aspect meter inch" -- "$cur"))
            return ;;
        --format)
            COMPREPLY=($(compgen -W "png bmp" -- "$cur"))
            return ;;
        --cell | --offset | --spacing | --name | --idat-size | --comment | --background | --transparent | \
            --gamma | --ppu | --time | --columns | --rows | --password)
            return ;;
        --alpha | --like | --tsx | --json)
            _filedir
            return ;;
    esac

    local options
    case ${words[1]} in
        info) options="" ;;
        decode) options="--alpha --keep-high-color --password" ;;
        encode) options="--filter --level --interlace --gray --idat-size --comment --alpha --background
            --transparent --gamma --ppu --unit --time" ;;
        slice) options="--cell --offset --spacing --name --format --skip-empty --partial --force --json --trim" ;;
        join) options="--cell --offset --spacing --name --columns --rows --like" ;;
        grid) options="--cell --offset --spacing --tsx --json --name --skip-empty --partial" ;;
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    # The cell folder: the second argument of slice, the first of join.
    if [[ ( ${words[1]} == slice && $cword -eq 3 ) || ( ${words[1]} == join && $cword -eq 2 ) ]]; then
        _filedir -d
        return
    fi
    _filedir
}
complete -F _tessard_png tessard-png
