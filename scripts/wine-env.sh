# Sourced by the scripts that run programs under Wine: one throwaway prefix
# in the build tree, a persistent wineserver and, when there is no display,
# an Xvfb of our own. wine_env_stop undoes whatever wine_env_start started.

MVT_ROOT=${MVT_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export MVT_WINE_DIR=${MVT_WINE_DIR:-$MVT_ROOT/build/wine}
export WINEPREFIX=$MVT_WINE_DIR/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

_mvt_xvfb_pid=
_mvt_wineserver_started=

wine_env_start() {
  mkdir -p "$MVT_WINE_DIR/home" "$MVT_WINE_DIR/logs"
  if [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display and writes its number to the pipe.
    exec {_mvt_fd}< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp \
                        2>"$MVT_WINE_DIR/logs/xvfb.log" & echo "pid $!")
    local line num
    read -r line <&${_mvt_fd}; _mvt_xvfb_pid=${line#pid }
    if ! read -r -t 20 num <&${_mvt_fd}; then
      echo "wine-env: Xvfb did not start (see $MVT_WINE_DIR/logs/xvfb.log)" >&2
      return 1
    fi
    exec {_mvt_fd}<&-
    export DISPLAY=":$num"
  fi
  "$MVT_ROOT/scripts/wine-run" --init
  wine_drives_start
  # The display's DPI (MVT_WINE_DPI, such as 144): set before Wine's services
  # start, read by every program started after them.
  if [ -n "${MVT_WINE_DPI:-}" ]; then
    "$MVT_ROOT/scripts/wine-run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
      /d "$MVT_WINE_DPI" /f >>"$MVT_WINE_DIR/logs/wineboot.log" 2>&1 </dev/null
  fi
  # Drive types are read when Wine's services start: begin with a fresh server.
  HOME="$MVT_WINE_DIR/home" wineserver -k >/dev/null 2>&1 || true
  HOME="$MVT_WINE_DIR/home" wineserver -w >/dev/null 2>&1 || true
  HOME="$MVT_WINE_DIR/home" wineserver -p >>"$MVT_WINE_DIR/logs/wineserver.log" 2>&1
  _mvt_wineserver_started=1
  # Start Wine's own services now, with their output in a log: started later
  # by a test, they would inherit its output pipe and keep CTest waiting.
  "$MVT_ROOT/scripts/wine-run" wineboot >>"$MVT_WINE_DIR/logs/wineboot.log" 2>&1 </dev/null
}

# Test drives for the programs under test, never the real disk:
#   R: a folder seen as a removable drive (a USB stick),
#   S: a folder seen as a CD-ROM drive,
#   T: a tmpfs of 16 MiB seen as a fixed disk, so that a disk really fills
#      (the free-space wipe tests fill it; nothing else may rely on its space),
#   U: a tmpfs of 8 MiB seen as a fixed disk, for runs that must meet a full
#      disk (encryption and decryption tests).
# Tests find the folders through MVT_DRIVE_R/S/T/U and skip when T: or U: is
# not a tmpfs (no permission to mount).
_mvt_tmpfs_mounted=
wine_drives_start() {
  local d="$MVT_WINE_DIR/drives"
  mkdir -p "$d/r" "$d/s" "$d/t" "$d/u"
  local size t
  for t in t:16m u:8m; do
    size=${t#*:}; t=${t%:*}
    if ! mountpoint -q "$d/$t" && mount -t tmpfs -o "size=$size,mode=0777" tmpfs "$d/$t" 2>/dev/null; then
      _mvt_tmpfs_mounted="$_mvt_tmpfs_mounted $d/$t"
    fi
  done
  ln -sfn "$d/r" "$WINEPREFIX/dosdevices/r:"
  ln -sfn "$d/s" "$WINEPREFIX/dosdevices/s:"
  ln -sfn "$d/t" "$WINEPREFIX/dosdevices/t:"
  ln -sfn "$d/u" "$WINEPREFIX/dosdevices/u:"
  export MVT_DRIVE_R="$d/r" MVT_DRIVE_S="$d/s" MVT_DRIVE_T="$d/t" MVT_DRIVE_U="$d/u"
}

wine_env_stop() {
  if [ -n "$_mvt_wineserver_started" ]; then
    HOME="$MVT_WINE_DIR/home" wineserver -k >/dev/null 2>&1 || true
    HOME="$MVT_WINE_DIR/home" wineserver -w >/dev/null 2>&1 || true
    _mvt_wineserver_started=
  fi
  local m
  for m in $_mvt_tmpfs_mounted; do
    umount "$m" 2>/dev/null || true
  done
  _mvt_tmpfs_mounted=
  if [ -n "$_mvt_xvfb_pid" ]; then
    kill "$_mvt_xvfb_pid" 2>/dev/null || true
    wait "$_mvt_xvfb_pid" 2>/dev/null || true
    _mvt_xvfb_pid=
  fi
}
