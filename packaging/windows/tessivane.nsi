; The Windows installer (make windows-package). makensis is given VERSION, STAGE (the folder
; holding the program, its DLLs and plugins), ICON and OUTFILE.
;
; Besides NSIS's own /S it takes the switches the program's updater passes:
;   /VERYSILENT             no windows at all (as /S)
;   /SUPPRESSMSGBOXES       no message boxes; their default answer is taken
;   /NORESTART              never restarts Windows (this installer never asks to)
;   /CLOSEAPPLICATIONS      asks a running Tessivane to close before its files are replaced
;   /FORCECLOSEAPPLICATIONS ends it if it has not closed
Target amd64-unicode
!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

Name "Tessivane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tessivane"
InstallDirRegKey HKLM "Software\Tessivane" "InstallDir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessivane"

!define MUI_FINISHPAGE_RUN "$INSTDIR\tessivane.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var CloseApplications
Var ForceCloseApplications

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Tessivane needs a 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  ; Installed for every user of the machine: so are its Start-menu entries.
  SetShellVarContext all
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/VERYSILENT" $1
  ${IfNot} ${Errors}
    SetSilent silent
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/CLOSEAPPLICATIONS" $1
  ${IfNot} ${Errors}
    StrCpy $CloseApplications 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/FORCECLOSEAPPLICATIONS" $1
  ${IfNot} ${Errors}
    StrCpy $ForceCloseApplications 1
  ${EndIf}
FunctionEnd

; Waits up to ten seconds for tessivane.exe to leave, asking it first when told to, ending it
; when told to.
Function CloseRunningProgram
  ${If} $CloseApplications == 1
    nsExec::Exec 'taskkill /IM tessivane.exe'
    Pop $0
    StrCpy $1 0
    ${Do}
      nsExec::Exec 'cmd /c tasklist /FI "IMAGENAME eq tessivane.exe" | find /I "tessivane.exe"'
      Pop $0
      ${If} $0 != 0
        ${ExitDo}
      ${EndIf}
      Sleep 500
      IntOp $1 $1 + 1
    ${LoopUntil} $1 >= 20
  ${EndIf}
  ${If} $ForceCloseApplications == 1
    nsExec::Exec 'taskkill /F /IM tessivane.exe'
    Pop $0
  ${EndIf}
FunctionEnd

Section "Tessivane" Main
  SectionIn RO
  Call CloseRunningProgram
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Tessivane"
  CreateShortcut "$SMPROGRAMS\Tessivane\Tessivane.lnk" "$INSTDIR\tessivane.exe"
  CreateShortcut "$SMPROGRAMS\Tessivane\Uninstall Tessivane.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "Software\Tessivane" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tessivane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tessivane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tessivane.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; The operator's data (%APPDATA%\Tessivane) stays: catalogue, media and settings outlive the
; program.
Section "Uninstall"
  Delete "$SMPROGRAMS\Tessivane\Tessivane.lnk"
  Delete "$SMPROGRAMS\Tessivane\Uninstall Tessivane.lnk"
  RMDir "$SMPROGRAMS\Tessivane"
  ; Only what the installer put there: the folder may have been chosen by hand.
  RMDir /r "$INSTDIR\plugins"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\tessivane.exe"
  Delete "$INSTDIR\tessivane-cli.exe"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Tessivane"
SectionEnd
