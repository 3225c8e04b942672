#!/usr/bin/env bash
# Runs the suite against the local simulator: builds, starts cloudsim with
# its demo phones and opens Skylet on one phone with two more in step.
# Without $DISPLAY it plays on a private Xvfb, clicks the phone a few times
# and saves screenshots under out/.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

# The client the run goes through (YC_RUN_ROAD): only the viewer so far.
road=${YC_RUN_ROAD:-skylet}
case $road in
  skylet) ;;
  *) echo "unknown YC_RUN_ROAD '$road' (known: skylet)"; exit 2 ;;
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
    Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=":$n"
    break
  done
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
fi

# The simulator on free ports; it prints "cloudsim: api=P admin=Q storage=R" once ready.
"$dist/cloudsim" --api-port 0 --admin-port 0 --storage-port 0 --input-log "$out/phone-input.log" >"$out/cloudsim.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^cloudsim: api=' "$out/cloudsim.out" && break; sleep 0.1; done
api=$(sed -n 's/^cloudsim: api=\([0-9]*\).*/\1/p' "$out/cloudsim.out")
[ -n "$api" ] || { echo "cloudsim did not start:"; cat "$out/cloudsim.out"; exit 1; }
base="http://127.0.0.1:$api/"
token=${CLOUDSIM_ACCESS_TOKEN:-YcNimbrelSkyletCloudPhoneAccessT}

# The road through the viewer alone: the service's answers are fed to Skylet
# as the management client would feed them. A road through Nimbrel goes
# beside it as nimbrel_road.
skylet_road() {
  # Log in as the demo account and hand three of its phones to the viewer, as
  # the management client does.
  auth=$(curl -s -H "Access-Token:$token" -H "Api-Client:PC" -H "Content-Type:application/json;charset=utf-8" \
    -d '{"username":"demo","password":"demo123"}' "${base}api/Login/index" | jq -r '.data.apiAuth')
  phone() {
    curl -s -H "Access-Token:$token" -H "Api-Client:PC" -H "Api-Auth:$auth" "${base}api/Index/infoPhone?id=$1" |
      jq -c --arg auth "$auth" --arg token "$token" '.data.response.resultInfo as $r |
        {auth: $auth, client: "PC", controlIp: $r.controlList[0].controlInfoList[0].controlIp,
         controlPort: ($r.controlList[0].controlInfoList[0].controlPort | tonumber), padCode: $r.padCode,
         sessionId: $r.sessionId, token: $token, userId: ($r.userId | tonumber)}'
  }
  main=$(phone 1001)
  args=$(jq -c -S --argjson a "$(phone 1002)" --argjson b "$(phone 1004)" '. + {sync: [$a, $b]}' <<<"$main")
  code=$(jq -r .padCode <<<"$main")

  # The arguments go on standard input, as the management client passes them.
  (cd "$dist" && "$dist/Skylet/Skylet" <<<"$args" >"$out/skylet.out" 2>&1) &
  skylet=$!
  pids+=($skylet)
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

"${road}_road"
