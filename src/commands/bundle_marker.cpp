// The bundle-type marker. The packaging step rewrites the last three bytes
// of this value in the finished program ("DEB", "RPM", "APP", "MSI", "NSS"),
// so it is read from memory at run time and never treated as a constant.
//
// The Windows program is built with "NSS": the NSIS installer ships it as
// built, and scripts/build-msi.sh writes "MSI" into the MSI's copy. Any other
// build starts with a code the table does not know ("___", no bundle type)
// until a package step writes its own (scripts/build-deb.sh writes "DEB").
extern "C" {
// NOLINTNEXTLINE: the name and the bytes are what the packaging step looks for.
extern const volatile char quenora_bundle_type_marker[28];
#if defined(_WIN32)
const volatile char quenora_bundle_type_marker[28] = "__KAVRA_BUNDLE_TYPE_VAR_NSS";
#else
const volatile char quenora_bundle_type_marker[28] = "__KAVRA_BUNDLE_TYPE_VAR____";
#endif
}
