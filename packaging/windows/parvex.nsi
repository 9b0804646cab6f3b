; The Windows installer: the programs into Program Files, a Start-menu folder, an uninstaller
; and its Add/Remove Programs entry. Silent with /S (and /D=FOLDER, last, for another folder).
; tools/release/make-windows-packages runs:
;   makensis -DVERSION=1.2.2.2 -DVERSION4=1.2.2.2 -DSOURCE=FOLDER -DICON=FILE -DOUTFILE=FILE
;            parvex.nsi
; SOURCE holds parvex.exe, parvex-cli.exe, parvex-sim.exe, README.txt and COPYRIGHT.txt.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Parvex"

; The devices answer a search with UDP datagrams from addresses of their own, which the Windows
; firewall drops unless a rule lets them in to the program. A computer whose firewall service
; is off refuses the command; nothing else depends on it, so its exit status is not looked at.
!macro AllowUdpIn NAME PROGRAM
    nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${NAME}" program="$INSTDIR\${PROGRAM}"'
    Pop $0
    nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall add rule name="${NAME}" dir=in action=allow protocol=UDP program="$INSTDIR\${PROGRAM}" enable=yes'
    Pop $0
!macroend
!macro RemoveUdpIn NAME PROGRAM
    nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${NAME}" program="$INSTDIR\${PROGRAM}"'
    Pop $0
!macroend

Name "Parvex ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Parvex"
InstallDirRegKey HKLM "Software\Parvex" "InstallDir"
ShowInstDetails show

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey "ProductName" "Parvex"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Parvex ${VERSION} installer"
VIAddVersionKey "CompanyName" "Parvex developers"
VIAddVersionKey "LegalCopyright" "Copyright 2026 the Parvex developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Parvex"
    SetOutPath "$INSTDIR"
    File "${SOURCE}\parvex.exe"
    File "${SOURCE}\parvex-cli.exe"
    File "${SOURCE}\parvex-sim.exe"
    File "${SOURCE}\README.txt"
    File "${SOURCE}\COPYRIGHT.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; A rule of an earlier install goes first, so a reinstall leaves one rule per program.
    !insertmacro AllowUdpIn "Parvex" "parvex.exe"
    !insertmacro AllowUdpIn "Parvex command line" "parvex-cli.exe"

    CreateDirectory "$SMPROGRAMS\Parvex"
    CreateShortcut "$SMPROGRAMS\Parvex\Parvex.lnk" "$INSTDIR\parvex.exe"
    ; The command line needs a console: the entry opens one in the program folder.
    CreateShortcut "$SMPROGRAMS\Parvex\Parvex command line.lnk" "$SYSDIR\cmd.exe" \
        '/k "cd /d "$INSTDIR" && parvex-cli.exe --help"'
    CreateShortcut "$SMPROGRAMS\Parvex\Read me.lnk" "$INSTDIR\README.txt"
    CreateShortcut "$SMPROGRAMS\Parvex\Uninstall Parvex.lnk" "$INSTDIR\uninstall.exe"

    WriteRegStr HKLM "Software\Parvex" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Parvex"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Parvex developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    !insertmacro RemoveUdpIn "Parvex" "parvex.exe"
    !insertmacro RemoveUdpIn "Parvex command line" "parvex-cli.exe"
    Delete "$INSTDIR\parvex.exe"
    Delete "$INSTDIR\parvex-cli.exe"
    Delete "$INSTDIR\parvex-sim.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\COPYRIGHT.txt"
    Delete "$INSTDIR\uninstall.exe"
    ; Only when empty: files the user put there stay.
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\Parvex\Parvex.lnk"
    Delete "$SMPROGRAMS\Parvex\Parvex command line.lnk"
    Delete "$SMPROGRAMS\Parvex\Read me.lnk"
    Delete "$SMPROGRAMS\Parvex\Uninstall Parvex.lnk"
    RMDir "$SMPROGRAMS\Parvex"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "Software\Parvex"
SectionEnd
