// The bundle-type marker. The packaging step rewrites the last three bytes
// of this value in the finished program ("DEB", "RPM", "APP", "MSI", "NSS"),
// so it is read from memory at run time and never treated as a constant.
extern "C" {
// NOLINTNEXTLINE: the name and the bytes are what the packaging step looks for.
extern const volatile char quenora_bundle_type_marker[28];
const volatile char quenora_bundle_type_marker[28] = "__KAVRA_BUNDLE_TYPE_VAR_NSS";
}
