# Sourced by the session scripts. A session bus config that listens under WORK/runtime and starts
# services only from WORK/services, which is empty unless the caller puts one there: nothing the
# machine installs (dunst, a keyring) can appear on the bus behind a test's back.
# Usage: write_private_bus_config WORK   (writes WORK/session.conf)
write_private_bus_config() {
  local work=$1
  mkdir -p "$work/services"
  cat >"$work/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=$work/runtime</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$work/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}
