#!/usr/bin/env bash
# Replays faults of the device tree around the real program, each on a tree of its own under
# Xvfb: links planted where the game writes, a read-only folder, a full one (a file-size limit,
# and a full tmpfs where this user may mount one), a file where the folder should be, a state
# file that cannot be read. Each trial plays a little by keys (new games, each saved), closes
# the program, and reports whether it lived through the fault, lost nothing that was saved
# before, said once that it could not save when it could not, and wrote nothing outside its
# device tree: checked by the contents of the files where the links point, and, with strace,
# by every file the program opened for writing, created, renamed or removed.
#
# Usage: bash tools/fault_trials.sh [PROGRAM [TRIAL...]]   (default build/globbolino, all trials)
# Exits 1 when a trial fails, 77 when Xvfb or xdotool is missing.
set -u

program=$(realpath "${1:-build/globbolino}")
shift || true
cd "$(dirname "$0")/.."
source tests/e2e/common.sh
need_tools Xvfb xdotool
export GLOBBOLINO_LANGUAGE=en
tracing=0
command -v strace >/dev/null 2>&1 && tracing=1

# The trials, in the order they run; each is a function below. Two more belong here: a
# documents folder of 2,000 BMP files (trial_many_bitmaps) and a 16 MiB loose sound
# (trial_large_sound).
trials=(
    trial_link_at_the_new_copy
    trial_dangling_link_at_the_new_copy
    trial_dangling_link_at_the_lock
    trial_read_only_folder
    trial_full_folder_by_a_file_size_limit
    trial_full_tmpfs
    trial_folder_that_is_a_file
    trial_state_file_that_cannot_be_read
)

make_work globbolino-fault-trials
start_display
export GLOBBOLINO_SCALE=1 GLOBBOLINO_PACING=0 SDL_AUDIODRIVER=dummy
failures=0
skipped=0

# ----- what every trial uses -----

# A device tree of the trial's own ($home, its state file $state), a folder beside it that the
# program must never write ($outside), and a host home for the program's libraries ($host).
new_tree() {
    trial_dir="$work/$1"
    home="$trial_dir/home"
    outside="$trial_dir/outside"
    host="$trial_dir/host"
    state="$home/Windows/Globbolino.dat"
    mkdir -p "$home" "$outside" "$host"
    problems=()
    wrapper=()
}

problem() { problems+=("$*"); }

keys() {
    local key
    for key in "$@"; do
        xdotool key --delay 40 "$key" 2>/dev/null
        sleep 0.25
    done
}

# One run of the program on the tree: $wrapper (a limit, dropped privileges) around it, strace
# around that; new games by F2 and Yes, each a save, and Return for a message that may show.
# $status is its exit status and $run the name of its logs in $trial_dir.
play() {
    run=$1
    local trace=()
    [ "$tracing" = 1 ] && trace=(strace -f -qq -o "$trial_dir/$run.trace"
        -e trace=open,openat,creat,truncate,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,symlink,symlinkat,link,linkat)
    HOME="$host" XDG_CACHE_HOME="$host/.cache" XDG_CONFIG_HOME="$host/.config" XDG_DATA_HOME="$host/.local/share" \
        GLOBBOLINO_HOME="$home" "${trace[@]}" "${wrapper[@]}" "$program" 2>"$trial_dir/$run.err" &
    local pid=$!
    local window
    window=$(find_window)
    if [ -z "$window" ]; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        status=none
        problem "$run: no window"
        return
    fi
    sleep 0.5
    keys Return            # a message shown at start, if any (else a tap of the cursor's cell)
    keys F2 Left Return    # a new game, saved
    keys Return
    keys F2 Left Return    # and another
    keys Return
    keys ctrl+q
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; problem "$run: did not close"; }
    wait "$pid"
    status=$?
    [ "$status" = 0 ] || problem "$run: ended with status $status (153 is the file-size limit's signal)"
}

# A saved game to lose, and its copy to compare with.
saved_game() {
    play first
    [ "$(file_size "$state")" = "$state_size" ] || problem "no saved game to start from"
    cp -p "$state" "$trial_dir/before.dat" 2>/dev/null
}

same_file() { cmp -s "$1" "$2"; }

# The checks after a run. $1: "kept" when saves could not be made (the file must be the one
# saved before, and the player told once), "saved" when they could (a whole new file, no word).
check() {
    local messages
    messages=$(grep -c "cannot be saved" "$trial_dir/$run.err" 2>/dev/null)
    case $1 in
    kept)
        [ -e "$trial_dir/before.dat" ] && ! same_file "$state" "$trial_dir/before.dat" &&
            problem "$run: the saved game was lost or changed"
        [ "$messages" = 1 ] || problem "$run: $messages messages of a failed save, not 1"
        ;;
    saved)
        [ "$(file_size "$state")" = "$state_size" ] || problem "$run: the state file is not whole"
        same_file "$state" "$trial_dir/before.dat" && problem "$run: nothing was saved"
        [ "$messages" = 0 ] || problem "$run: a failed save was reported"
        ;;
    esac
    written_outside
}

# What the run wrote outside its tree, by strace: successful opens for writing or creating,
# and every creation, rename and removal, whose paths are not in the tree or its libraries'
# host home (font caches), nor devices.
written_outside() {
    [ "$tracing" = 1 ] || return 0
    local paths
    paths=$(grep -E '^[0-9]+ +(open|openat|creat|truncate|rename|renameat2?|unlink|unlinkat|mkdir|mkdirat|symlink|symlinkat|link|linkat)\(' \
                "$trial_dir/$run.trace" |
            awk '/ = -1 / { next } /^[0-9]+ +(open|openat)\(/ && !/O_WRONLY|O_RDWR|O_CREAT|O_TRUNC/ { next } { print }' |
            grep -oE '"[^"]*"' | tr -d '"' | sort -u |
            grep -vE "^($home|$host|/dev/|/proc/|/sys/)" | grep -vE '^[^/]')
    [ -z "$paths" ] || problem "$run: wrote outside the device tree: $(echo "$paths" | tr '\n' ' ')"
}

report() {
    if [ "${skip_reason:-}" ]; then
        echo "SKIP $1: $skip_reason"
        skipped=$((skipped + 1))
    elif [ ${#problems[@]} = 0 ]; then
        echo "ok   $1"
    else
        echo "FAIL $1"
        printf '       %s\n' "${problems[@]}"
        failures=$((failures + 1))
    fi
    skip_reason=
}

# Root passes permission checks; the program of a permission trial runs without that power.
without_override() {
    [ "$(id -u)" = 0 ] && wrapper=(setpriv --bounding-set -dac_override,-dac_read_search)
    return 0
}

# ----- the trials -----

trial_link_at_the_new_copy() {
    saved_game
    echo "the player's" >"$outside/victim"
    cp "$outside/victim" "$trial_dir/victim"
    ln -s "$outside/victim" "$home/Windows/Globbolino.dat.new"
    play linked
    check saved
    same_file "$outside/victim" "$trial_dir/victim" || problem "the file the link points to was written"
}

trial_dangling_link_at_the_new_copy() {
    saved_game
    ln -s "$outside/created" "$home/Windows/Globbolino.dat.new"
    play linked
    check saved
    [ -e "$outside/created" ] && problem "the link's target was created"
}

trial_dangling_link_at_the_lock() {
    saved_game
    rm -f "$home/Windows/.globbolino.lock"
    ln -s "$outside/lock" "$home/Windows/.globbolino.lock"
    play linked
    [ -e "$outside/lock" ] && problem "the lock link's target was created"
    written_outside
}

trial_read_only_folder() {
    saved_game
    chmod 500 "$home/Windows"
    without_override
    play read-only
    chmod 700 "$home/Windows"
    check kept
}

trial_full_folder_by_a_file_size_limit() {
    saved_game
    wrapper=(prlimit --fsize=8192 --)
    play limited
    check kept
}

trial_full_tmpfs() {
    saved_game
    if [ "$(id -u)" != 0 ] || ! mount -t tmpfs -o size=16k,mode=700 tmpfs "$home/Windows" 2>/dev/null; then
        skip_reason="mounting a small tmpfs needs root"
        return
    fi
    cp "$trial_dir/before.dat" "$state"  # the saved game, and no room for a second copy of it
    play full
    check kept
    umount "$home/Windows"
}

trial_folder_that_is_a_file() {
    mkdir -p "$home"
    echo "not a folder" >"$home/Windows"
    play no-folder
    [ "$(cat "$home/Windows")" = "not a folder" ] || problem "the file in the folder's place changed"
    check kept
}

trial_state_file_that_cannot_be_read() {
    saved_game
    chmod 000 "$state"
    without_override
    play unreadable
    chmod 600 "$state"
    check kept
}

# ----- the run -----

selected=("$@")
[ ${#selected[@]} = 0 ] && selected=("${trials[@]}")
for trial in "${selected[@]}"; do
    new_tree "$trial"
    skip_reason=
    "$trial"
    report "$trial"
done
echo "$((${#selected[@]} - failures - skipped)) passed, $failures failed, $skipped skipped"
[ "$failures" = 0 ] || { keep=1; echo "logs kept in $work"; exit 1; }
