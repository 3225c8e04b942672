#!/usr/bin/env bash
# Runs the suite against the local simulator: builds, starts cloudsim with
# its demo phones and runs Nimbrel on it, from the login to a phone opened in
# Skylet. Without $DISPLAY it plays on a private Xvfb, logs in, opens a phone,
# clicks it a few times and saves screenshots under out/.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

# The client the run goes through (YC_RUN_ROAD): Nimbrel as a user meets it,
# or the viewer Skylet alone, fed as Nimbrel feeds it.
road=${YC_RUN_ROAD:-nimbrel}
case $road in
  nimbrel | skylet) ;;
  *) echo "unknown YC_RUN_ROAD '$road' (known: nimbrel, skylet)"; exit 2 ;;
esac

./scripts/install-deps.sh
build=${YC_BUILD_DIR:-$root/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${YC_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "${YC_JOBS:-4}"
dist=$build/dist
out=$root/out
mkdir -p "$out"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

headless=
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  for n in $(seq 140 180); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=":$n"
    break
  done
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
fi

# The simulator on free ports; it prints "cloudsim: api=P admin=Q storage=R" once ready.
: >"$out/phone-input.log"
rm -f "$out"/nimbrel-*.png "$out"/skylet-*.png
"$dist/cloudsim" --api-port 0 --admin-port 0 --storage-port 0 --input-log "$out/phone-input.log" >"$out/cloudsim.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^cloudsim: api=' "$out/cloudsim.out" && break; sleep 0.1; done
api=$(sed -n 's/^cloudsim: api=\([0-9]*\).*/\1/p' "$out/cloudsim.out")
storage=$(sed -n 's/^cloudsim: .*storage=\([0-9]*\).*/\1/p' "$out/cloudsim.out")
[ -n "$api" ] || { echo "cloudsim did not start:"; cat "$out/cloudsim.out"; exit 1; }
base="http://127.0.0.1:$api/"
token=${CLOUDSIM_ACCESS_TOKEN:-YcNimbrelSkyletCloudPhoneAccessT}

# The first visible window titled exactly $1, waiting up to $2 tenths of a second.
find_window() {
  local id
  for _ in $(seq "$2"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits up to $2 tenths of a second for a line of the phones' input log
# matching the jq filter $1.
wait_for_input() {
  for _ in $(seq "$2"); do
    [ "$(jq -c "select($1)" "$out/phone-input.log" | wc -l)" -gt 0 ] && return 0
    sleep 0.1
  done
  return 1
}

# The road through the viewer alone: the service's answers are fed to Skylet
# as the management client would feed them.
skylet_road() {
  # Log in as the demo account and hand three of its phones to the viewer, as
  # the management client does. The tokens stay out of every command line,
  # where other users could read them: curl reads its header lines and jq the
  # tokens from files that only this user can read.
  secrets=$(umask 077 && mktemp -d)
  trap 'rm -rf "$secrets"; cleanup' EXIT
  printf '%s' "$token" >"$secrets/token"
  printf 'Access-Token:%s\nApi-Client:PC\nContent-Type:application/json;charset=utf-8\n' "$token" >"$secrets/login-headers"
  curl -s -H "@$secrets/login-headers" -d '{"username":"demo","password":"demo123"}' "${base}api/Login/index" |
    jq -j '.data.apiAuth' >"$secrets/auth"
  { printf 'Access-Token:%s\nApi-Client:PC\nApi-Auth:' "$token"; cat "$secrets/auth"; echo; } >"$secrets/headers"
  phone() {
    curl -s -H "@$secrets/headers" "${base}api/Index/infoPhone?id=$1" |
      jq -c --rawfile auth "$secrets/auth" --rawfile token "$secrets/token" '.data.response.resultInfo as $r |
        {auth: $auth, client: "PC", controlIp: $r.controlList[0].controlInfoList[0].controlIp,
         controlPort: ($r.controlList[0].controlInfoList[0].controlPort | tonumber), padCode: $r.padCode,
         sessionId: $r.sessionId, token: $token, userId: ($r.userId | tonumber)}'
  }
  phone 1002 >"$secrets/sync-a"
  phone 1004 >"$secrets/sync-b"
  args=$(phone 1001 | jq -c -S --slurpfile a "$secrets/sync-a" --slurpfile b "$secrets/sync-b" '. + {sync: ($a + $b)}')
  code=$(jq -r .padCode <<<"$args")

  # The arguments go on standard input as one line, as the management client
  # passes them, and the input stays open while this run lasts: the viewer
  # ends with the client that started it. Reboots and screenshots go to this
  # cloudsim.
  mkfifo "$secrets/handover"
  (cd "$dist" && YC_SERVICE_URL=$base exec "$dist/Skylet/Skylet" <"$secrets/handover" >"$out/skylet.out" 2>&1) &
  skylet=$!
  pids+=($skylet)
  exec {lifeline}>"$secrets/handover"
  printf '%s\n' "$args" >&"$lifeline"
  echo "Skylet is playing $code (with $(jq -r '[.sync[].padCode] | join(" and ")' <<<"$args") in step)"

  if [ -z "$headless" ]; then
    echo "Close the viewer window to end."
    wait "$skylet" || true
    exit 0
  fi

  window=
  for _ in $(seq 100); do
    window=$(xdotool search --classname '^MainForm$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && xprop -id "$window" _NET_WM_NAME | grep -q "云手机: $code" && break
    window=
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no viewer window appeared"; cat "$out/skylet.out"; exit 1; }
  sleep 2
  import -window root "$out/skylet-1-playing.png"

  # A few taps on the phone's picture, then a swipe.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  tap() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.7; }
  tap 120 200
  tap 300 500
  tap 200 650
  xdotool mousemove $((X + 100)) $((Y + 600)) mousedown 1 mousemove $((X + 200)) $((Y + 400)) mouseup 1
  sleep 1.5
  import -window root "$out/skylet-2-after-clicks.png"

  echo "Screenshots: $out/skylet-1-playing.png, $out/skylet-2-after-clicks.png"
  echo "Input the phones received: $out/phone-input.log"
  # The window's own close button ends the viewer.
  xdotool mousemove $((X + WIDTH - 15)) $((Y + 15)) click 1
  for _ in $(seq 50); do kill -0 "$skylet" 2>/dev/null || break; sleep 0.1; done
}

# Clicks at ($2, $3) from the top-left corner of window $1.
click_in() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
  sleep 0.3
}

# The road a user takes: Nimbrel logs in, the main window lists the phones
# with live previews, and a click on a tile opens the phone in Skylet.
nimbrel_road() {
  # Nimbrel and the Skylet it starts talk to this cloudsim.
  export YC_SERVICE_URL=$base YC_ACCESS_TOKEN=$token
  export YC_OSS_ENDPOINT=127.0.0.1:$storage YC_OSS_BUCKET_HOST=127.0.0.1:$storage/yaochuan
  export YC_WEB_SITE=${base}site/ YC_AGREEMENT_URL=${base}site/agreement.html
  "$dist/Nimbrel" >"$out/nimbrel.out" 2>&1 &
  nimbrel=$!
  pids+=($nimbrel)

  if [ -z "$headless" ]; then
    echo "Nimbrel is running against cloudsim ($base): log in as demo, password demo123."
    echo "Tick a group to see its phones; click a phone to open it in Skylet. Close Nimbrel to end."
    wait "$nimbrel" || true
    exit 0
  fi

  # The login window, where the demo account is typed in, unless an earlier
  # run ticked "自动登录" and the remembered account logs in by itself. Places
  # in the layouts are counted from the window's top-left corner.
  login=$(find_window '登录曜川云手机' 400) || { echo "no login window appeared"; cat "$out/nimbrel.out"; exit 1; }
  sleep 0.5
  import -window "$login" "$out/nimbrel-0-login.png"
  if grep -q '^AutoLogin=1' "$dist/Config.ini" 2>/dev/null; then
    echo "Logging in with the account remembered in $dist/Config.ini"
  else
    click_in "$login" 500 145
    xdotool key ctrl+a type --delay 20 demo
    click_in "$login" 500 189
    xdotool key ctrl+a type --delay 20 demo123
    click_in "$login" 500 233
  fi
  main=$(find_window '曜川云手机' 400) || { echo "no main window after logging in"; cat "$out/nimbrel.out"; exit 1; }
  echo "Logged in"

  # Tiles show the ticked phones: tick the first group, then wait for the
  # previews of its first page (three tiles) to land.
  click_in "$main" 29 147
  previews=$dist/cache/phone_preview
  count_previews() { find "$previews" -name '*.png' ! -name '*_Landscape.png' 2>/dev/null | wc -l; }
  for _ in $(seq 600); do [ "$(count_previews)" -ge 3 ] && break; sleep 0.1; done
  [ "$(count_previews)" -gt 0 ] || { echo "no preview arrived"; cat "$out/nimbrel.out"; exit 1; }
  sleep 2
  import -window "$main" "$out/nimbrel-1-main.png"
  echo "The main window shows the first group with $(count_previews) previews"

  # A click on the first tile opens Skylet on that phone.
  click_in "$main" 380 250
  viewer=
  for _ in $(seq 400); do
    viewer=$(xdotool search --onlyvisible --name '^云手机: ' 2>/dev/null | head -n1 || true)
    [ -n "$viewer" ] && break
    sleep 0.1
  done
  [ -n "$viewer" ] || { echo "no viewer window appeared"; cat "$out/nimbrel.out"; exit 1; }
  title=$(xdotool getwindowname "$viewer")
  code=${title#云手机: }
  wait_for_input ".phone == \"$code\" and .kind == \"login\" and .ok" 400 ||
    { echo "Skylet did not reach $code"; cat "$out/nimbrel.out"; exit 1; }
  sleep 2
  import -window root "$out/nimbrel-2-viewer.png"
  echo "Skylet is playing $code"

  # A few taps on the phone's picture.
  for spot in "120 200" "250 450" "180 650"; do
    click_in "$viewer" $spot
    sleep 0.5
  done
  touches=".phone == \"$code\" and .kind == \"touch\""
  wait_for_input "$touches" 100 || { echo "the taps did not reach $code"; exit 1; }
  sleep 1.5
  import -window root "$out/nimbrel-3-after-taps.png"
  echo "$code received $(jq -c "select($touches and .action == 0)" "$out/phone-input.log" | wc -l) taps"

  # The viewer's close button, then the main window's: Nimbrel ends.
  eval "$(xdotool getwindowgeometry --shell "$viewer")"
  click_in "$viewer" $((WIDTH - 15)) 15
  for _ in $(seq 100); do [ -z "$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)" ] && break; sleep 0.1; done
  click_in "$main" 1127 22
  for _ in $(seq 150); do kill -0 "$nimbrel" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$nimbrel" 2>/dev/null; then
    echo "Nimbrel did not end on its close button"
  else
    wait "$nimbrel" && echo "Nimbrel ended" || echo "Nimbrel ended with status $?"
  fi
  echo "Screenshots: $(echo "$out"/nimbrel-*.png)"
  echo "Input the phones received: $out/phone-input.log"
}

"${road}_road"
