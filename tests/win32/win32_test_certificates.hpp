// Two self-signed certificates (EC P-256, as openssl makes them) for the
// tests of a development build's trusted certificate.
#pragma once

namespace quenora::host::win32::testing {

// CN=dev.test.
inline constexpr char kDevelopmentPem[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBkTCCATagAwIBAgIUP+JqHpUHbiKKQnorS/xH/M18da4wCgYIKoZIzj0EAwIw\n"
    "EzERMA8GA1UEAwwIZGV2LnRlc3QwHhcNMjcwMTAzMTEzNzQwWhcNMzYxMjMxMTEz\n"
    "NzQwWjATMREwDwYDVQQDDAhkZXYudGVzdDBZMBMGByqGSM49AgEGCCqGSM49AwEH\n"
    "A0IABDVgoqEYMJ7/6TD7uwNkN0mZRBKu6QZCegeBJLLyd5r4yyjDrNgFdJjAeuCI\n"
    "5AwYq5l3HHtB3Fevn4NpH/6ifMWjaDBmMB0GA1UdDgQWBBTV/dZ3U4pKrA+k3r8E\n"
    "kJsvi7LJIjAfBgNVHSMEGDAWgBTV/dZ3U4pKrA+k3r8EkJsvi7LJIjAPBgNVHRMB\n"
    "Af8EBTADAQH/MBMGA1UdEQQMMAqCCGRldi50ZXN0MAoGCCqGSM49BAMCA0kAMEYC\n"
    "IQD+6SVU+XiOmkvmAijrbWfB7HN/Ka/0fYTMvlhk57j9/QIhAMIGrFJgpHHWqtn8\n"
    "UOiI+pvcRmhq7QXkobyzx4O8Kg4J\n"
    "-----END CERTIFICATE-----\n";

// CN=127.0.0.1: another server's.
inline constexpr char kOtherPem[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBjzCCATSgAwIBAgIUY2ihCzWlDM7o1wrZe0T6Y98K/LAwCgYIKoZIzj0EAwIw\n"
    "FDESMBAGA1UEAwwJMTI3LjAuMC4xMB4XDTI3MDEwMzA5MDYyM1oXDTM2MTIzMTA5\n"
    "MDYyM1owFDESMBAGA1UEAwwJMTI3LjAuMC4xMFkwEwYHKoZIzj0CAQYIKoZIzj0D\n"
    "AQcDQgAEooIBwyiczqPzXKnGME60G4LDW3jtkGuSn+A3h6P8kInrOrfyHLET5yXA\n"
    "AuRerZiluRcuClGd+4pHPNJMOcXTsqNkMGIwHQYDVR0OBBYEFOwVP/JQXkyuL2tE\n"
    "o2Vjbc+MYBLTMB8GA1UdIwQYMBaAFOwVP/JQXkyuL2tEo2Vjbc+MYBLTMA8GA1Ud\n"
    "EwEB/wQFMAMBAf8wDwYDVR0RBAgwBocEfwAAATAKBggqhkjOPQQDAgNJADBGAiEA\n"
    "3qC/lqR0hHO38ejb+qgAySdraRV6lAq6n0MCvPLItpwCIQCYvksb1v3g90onJihh\n"
    "JVqwWmLPw7SP35kRUKoiMa90Ew==\n"
    "-----END CERTIFICATE-----\n";

}  // namespace quenora::host::win32::testing
