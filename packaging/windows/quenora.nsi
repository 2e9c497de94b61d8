; Quenora's Windows installer: installs quenora.exe for the current user only
; (no administrator rights) into %LOCALAPPDATA%\Programs\Quenora, with a
; Start-menu shortcut, an uninstaller and an entry in the user's list of
; installed programs, and makes sure a WebView2 runtime the program can use is
; there for the window's web view. Neither the installer nor the uninstaller
; goes on while quenora.exe runs. The uninstaller keeps the user's data
; unless asked to remove it (its components page, or /REMOVEDATA when silent).
;
; Built by scripts/build-installer.sh, which passes:
;   QUENORA_VERSION  the product version (the CMake project version)
;   QUENORA_EXE      the built quenora.exe
;   QUENORA_ICON     the program's icon (resources/icons/icon.ico)
;   QUENORA_OUTFILE  the installer to write
; when a certificate is given (scripts/sign-windows.sh reads it from the
; environment):
;   QUENORA_SIGN_SCRIPT            the script that signs a program in place
; when a packager ships Microsoft's WebView2 loader (QUENORA_WEBVIEW2_LOADER in
; the environment of scripts/build-installer.sh):
;   QUENORA_WEBVIEW2_LOADER        WebView2Loader.dll, installed beside the program
; and, for the installer tests only, one of:
;   QUENORA_TEST_BOOTSTRAPPER      a program the installer carries and runs
;                                  instead of downloading the runtime's installer
;   QUENORA_TEST_BOOTSTRAPPER_URL  another address to download it from

!macro QUENORA_REQUIRE NAME
  !ifndef ${NAME}
    !error "${NAME} is not defined: build the installer with scripts/build-installer.sh"
  !endif
!macroend
!insertmacro QUENORA_REQUIRE QUENORA_VERSION
!insertmacro QUENORA_REQUIRE QUENORA_EXE
!insertmacro QUENORA_REQUIRE QUENORA_ICON
!insertmacro QUENORA_REQUIRE QUENORA_OUTFILE

Target amd64-unicode

!ifdef QUENORA_SIGN_SCRIPT
  ; Run on the uninstaller before it goes into the installer, and on the
  ; finished installer; a failure fails the build.
  !uninstfinalize 'bash "${QUENORA_SIGN_SCRIPT}" "%1"' = 0
  !finalize 'bash "${QUENORA_SIGN_SCRIPT}" "%1"' = 0
!endif
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"

!define PRODUCT_NAME "Quenora"
!define PROGRAM_FILE "quenora.exe"
!define UNINSTALLER_FILE "uninstall.exe"
!define WEBVIEW2_LOADER_FILE "WebView2Loader.dll"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT_NAME}.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT_NAME}"

; Where the WebView2 runtime's installer records its version: the string
; value "pv" under the runtime's client key, for all users in the 32-bit view
; of HKLM or for this user in HKCU. This is the check Microsoft gives
; installers; the program itself looks up the folder the same runtime
; installer records under its ClientState key.
!define WEBVIEW2_CLIENTS_KEY "SOFTWARE\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_VERSION_VALUE "pv"
; A longer value is no version: it counts as no runtime there.
!define WEBVIEW2_VERSION_MAX_LENGTH 127
; The oldest runtime the program works with; it refuses older ones as if none
; were installed, so the installer installs the current one over them.
!define WEBVIEW2_MINIMUM_VERSION "145.0.3800.47"
; A runtime in the folder named by this variable is used instead of an
; installed one when it holds the client library for this architecture.
!define WEBVIEW2_FOLDER_VARIABLE "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"
!define WEBVIEW2_CLIENT_DLL "EBWebView\x64\EmbeddedBrowserWebView.dll"
; Microsoft's small Evergreen bootstrapper, which downloads and installs the
; current runtime.
!ifdef QUENORA_TEST_BOOTSTRAPPER_URL
  !define WEBVIEW2_BOOTSTRAPPER_URL "${QUENORA_TEST_BOOTSTRAPPER_URL}"
!else
  !define WEBVIEW2_BOOTSTRAPPER_URL "https://go.microsoft.com/fwlink/p/?LinkId=2124703"
!endif

Name "${PRODUCT_NAME}"
OutFile "${QUENORA_OUTFILE}"
RequestExecutionLevel user
ManifestDPIAware true
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT_NAME}"
; A new version goes where the last one was installed.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

; The setup program's version information. It names no copyright holder.
!pragma warning disable 9100
VIProductVersion "${QUENORA_VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=0 "ProductVersion" "${QUENORA_VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT_NAME} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${QUENORA_VERSION}"

!define MUI_ICON "${QUENORA_ICON}"
!define MUI_UNICON "${QUENORA_ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM_FILE}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Pushes "1" when a WebView2 runtime is there for the program, "0" when not:
; a private runtime named by the environment, else an installed one.
Function WebView2RuntimeAvailable
  Push $0
  Push $1

  ReadEnvStr $0 "${WEBVIEW2_FOLDER_VARIABLE}"
  ${If} $0 != ""
    StrCpy $1 $0 1 -1
    ${If} $1 != "\"
      StrCpy $0 "$0\"
    ${EndIf}
    ${If} ${FileExists} "$0${WEBVIEW2_CLIENT_DLL}"
      StrCpy $0 1
      Goto done
    ${EndIf}
  ${EndIf}

  SetRegView 32
  ReadRegStr $0 HKLM "${WEBVIEW2_CLIENTS_KEY}" "${WEBVIEW2_VERSION_VALUE}"
  SetRegView default
  Call IsInstalledWebView2Version
  Pop $0
  ${If} $0 == 1
    Goto done
  ${EndIf}

  ReadRegStr $0 HKCU "${WEBVIEW2_CLIENTS_KEY}" "${WEBVIEW2_VERSION_VALUE}"
  Call IsInstalledWebView2Version
  Pop $0

done:
  Pop $1
  Exch $0
FunctionEnd

; With a recorded version in $0: pushes "1" when it names an installed
; runtime the program can use. Missing, empty and "0.0.0.0" all mean none is
; installed; one older than the minimum counts as none.
Function IsInstalledWebView2Version
  Push $1
  StrLen $1 $0
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
  ${OrIf} $1 > ${WEBVIEW2_VERSION_MAX_LENGTH}
    StrCpy $1 0
  ${Else}
    ; 0: the same, 1: newer, 2: older than the minimum.
    ${VersionCompare} $0 "${WEBVIEW2_MINIMUM_VERSION}" $1
    ${If} $1 == 2
      StrCpy $1 0
    ${Else}
      StrCpy $1 1
    ${EndIf}
  ${EndIf}
  Exch $1
FunctionEnd

; Pushes "1" while a process of this user's session runs a file named
; quenora.exe, else "0": the system's list of processes, walked with the
; tool-help calls. Other users' sessions (a shared computer, a terminal
; server) run their own copies, which this user's files do not touch.
!macro QUENORA_PROGRAM_RUNNING_FUNCTION PREFIX
Function ${PREFIX}ProgramRunning
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  StrCpy $3 0
  System::Call 'kernel32::GetCurrentProcessId() i .r4'
  System::Call 'kernel32::ProcessIdToSessionId(i r4, *i .r5) i .r6'
  ; TH32CS_SNAPPROCESS
  System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p .r0'
  ${If} $0 P<> -1
    ; PROCESSENTRY32W of a 64-bit process: 568 bytes, the process id at 8,
    ; the file name at 44.
    System::Call '*(i 568, i, i, i, p, i, i, i, i, i, &w260, i) p .r1'
    System::Call 'kernel32::Process32FirstW(p r0, p r1) i .r2'
    ${DoWhile} $2 <> 0
      System::Call '*$1(i, i, i .r4, i, p, i, i, i, i, i, &w260 .r2)'
      ${If} $2 == "${PROGRAM_FILE}"
        ; A process whose session cannot be read counts as this session's.
        System::Call 'kernel32::ProcessIdToSessionId(i r4, *i .r6) i .r2'
        ${If} $2 == 0
        ${OrIf} $6 == $5
          StrCpy $3 1
          ${Break}
        ${EndIf}
      ${EndIf}
      System::Call 'kernel32::Process32NextW(p r0, p r1) i .r2'
    ${Loop}
    System::Free $1
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
  StrCpy $0 $3
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro QUENORA_PROGRAM_RUNNING_FUNCTION ""
!insertmacro QUENORA_PROGRAM_RUNNING_FUNCTION "un."

; A running program's file cannot be replaced or removed: the user closes it
; first. Silently, the (un)installer ends with exit code 3.
!macro QUENORA_REFUSE_WHILE_RUNNING PREFIX ACTION
  Call ${PREFIX}ProgramRunning
  Pop $0
  ${If} $0 == 1
    MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT_NAME} is running. Close it, then ${ACTION} again." /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
!macroend


; Without a runtime, Quenora cannot show its window: fetch Microsoft's
; bootstrapper and let it install the runtime, silently, waiting for it. No
; network is no reason to fail the installation: the program itself tells the
; user where to get the runtime when it is still missing.
Function InstallWebView2Runtime
  Call WebView2RuntimeAvailable
  Pop $0
  ${If} $0 == 1
    DetailPrint "The WebView2 Runtime is installed."
    Return
  ${EndIf}

  InitPluginsDir
  StrCpy $1 "$PLUGINSDIR\MicrosoftEdgeWebview2Setup.exe"
!ifdef QUENORA_TEST_BOOTSTRAPPER
  File "/oname=$1" "${QUENORA_TEST_BOOTSTRAPPER}"
!else
  DetailPrint "Downloading the WebView2 Runtime installer..."
  ; The system's own download (it follows the link's redirect and speaks
  ; HTTPS, which the address needs).
  System::Call 'urlmon::URLDownloadToFileW(p 0, w "${WEBVIEW2_BOOTSTRAPPER_URL}", w r1, i 0, p 0) i .r2'
  ${If} $2 != 0
  ${OrIfNot} ${FileExists} $1
    IntFmt $2 "0x%08X" $2
    DetailPrint "Could not download the WebView2 Runtime installer (error $2); Quenora will ask for the runtime when it starts."
    Delete $1
    Return
  ${EndIf}
!endif

  DetailPrint "Installing the WebView2 Runtime..."
  ClearErrors
  ExecWait '"$1" /silent /install' $2
  ${If} ${Errors}
    DetailPrint "Could not start the WebView2 Runtime installer."
  ${ElseIf} $2 != 0
    DetailPrint "The WebView2 Runtime installer ended with code $2."
  ${Else}
    DetailPrint "The WebView2 Runtime is installed."
  ${EndIf}
  Delete $1
FunctionEnd

Section "${PRODUCT_NAME}" SectionProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  ; The program goes in as built: it carries the marker that tells it it was
  ; installed by this installer.
  File "/oname=${PROGRAM_FILE}" "${QUENORA_EXE}"
!ifdef QUENORA_WEBVIEW2_LOADER
  ; Microsoft's loader, which the program prefers to finding the runtime itself.
  File "/oname=${WEBVIEW2_LOADER_FILE}" "${QUENORA_WEBVIEW2_LOADER}"
!endif
  WriteUninstaller "$INSTDIR\${UNINSTALLER_FILE}"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\${PROGRAM_FILE}" "" "$INSTDIR\${PROGRAM_FILE}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${QUENORA_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM_FILE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER_FILE}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER_FILE}" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as the list of programs expects it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "-WebView2 Runtime" SectionWebView2
  Call InstallWebView2Runtime
SectionEnd

; The user's data: WebView2's profile folder, which it keeps beside the
; program file (named after it) since the program names no folder of its
; own. It holds the hosted application's cookies, storage and cache, and so
; the user's sign-in. Kept unless the user asks: a reinstall then finds the
; user still signed in.
!define DATA_FOLDER "$INSTDIR\${PROGRAM_FILE}.WebView2"
; The browser's lock of its profile: open while a browser of the program runs
; (also for a moment after the program itself has ended), deleted when it
; closes.
!define DATA_LOCK "${DATA_FOLDER}\EBWebView\lockfile"
; How long the uninstaller waits for that browser, in milliseconds.
!define DATA_LOCK_WAIT_MS 30000

; Waits until no browser holds the profile: the lock file is gone or can be
; deleted. Between tries it waits for a change in the lock's folder (the
; lock going away is one), up to the deadline.
Function un.WaitForProfileRelease
  Push $0
  Push $1
  Push $2
  System::Call 'kernel32::GetTickCount64() l .r1'
  System::Int64Op $1 + ${DATA_LOCK_WAIT_MS}
  Pop $1
  ; FILE_NOTIFY_CHANGE_FILE_NAME
  System::Call 'kernel32::FindFirstChangeNotificationW(w "${DATA_FOLDER}\EBWebView", i 0, i 1) p .r0'
  ${Do}
    ${IfNot} ${FileExists} "${DATA_LOCK}"
      ${Break}
    ${EndIf}
    ClearErrors
    Delete "${DATA_LOCK}"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    System::Call 'kernel32::GetTickCount64() l .r2'
    System::Int64Op $1 - $2
    Pop $2
    ${If} $0 P= -1
    ${OrIf} $2 L<= 0
      DetailPrint "A browser of ${PRODUCT_NAME} still uses its data; what it holds stays."
      ${Break}
    ${EndIf}
    DetailPrint "Waiting for the browser of ${PRODUCT_NAME} to end..."
    System::Call 'kernel32::WaitForSingleObject(p r0, i r2)'
    System::Call 'kernel32::FindNextChangeNotification(p r0)'
  ${Loop}
  ${If} $0 P<> -1
    System::Call 'kernel32::FindCloseChangeNotification(p r0)'
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Section /o "un.Remove my data (sign-in, settings and cache)" SectionRemoveData
  ; What no browser holds goes at once; then, once the program's browser has
  ; let go of the profile, the rest.
  RMDir /r "${DATA_FOLDER}"
  ${If} ${FileExists} "${DATA_FOLDER}\*.*"
    Call un.WaitForProfileRelease
    RMDir /r "${DATA_FOLDER}"
  ${EndIf}
SectionEnd

Section "-un.Program"
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\${PROGRAM_FILE}"
  Delete "$INSTDIR\${UNINSTALLER_FILE}"
  Delete "$INSTDIR\${WEBVIEW2_LOADER_FILE}"
  ; Only when empty: the data folder, when kept, keeps the install folder
  ; too, and whatever else is there is the user's.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; After the sections: they name the data section.
Function .onInit
  !insertmacro QUENORA_REFUSE_WHILE_RUNNING "" "run the installer"
FunctionEnd

Function un.onInit
  !insertmacro QUENORA_REFUSE_WHILE_RUNNING "un." "run the uninstaller"
  ; /REMOVEDATA: the silent way to tick "Remove my data".
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SectionRemoveData} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
