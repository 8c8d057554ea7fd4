; The Windows installer: for the current user, without administrator rights, into a folder the
; user may write, since the program keeps settings.dat and its journal beside itself. Made by
; scripts/package-windows, which gives VERSION, VERSION4 (four numbers), STAGE (the zip's
; folder) and OUTFILE.
;
;   setup.exe /S       silent, with the start at login
;   uninstall.exe /S   silent, keeping settings.dat and the journal

Unicode true
; Debian's wine runs 64-bit programs only.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define NAME "Vardenkol Audio Control"
!define PUBLISHER "Vardenkol"
!define EXE "vardenkol-audio-control.exe"
!define WINDOW_CLASS "VardenkolAudioControl"
!define APPS_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VardenkolAudioControl"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
InstallDirRegKey HKCU "${APPS_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${NAME} Setup"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

Var StartAtLogin
Var StartAtLoginBox

!define MUI_ABORTWARNING
!define MUI_ICON "vardenkol-audio-control.ico"
!define MUI_UNICON "vardenkol-audio-control.ico"
!insertmacro MUI_PAGE_DIRECTORY
Page custom StartAtLoginPage StartAtLoginPageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Dutch"
!insertmacro MUI_LANGUAGE "English"

LangString StartAtLoginTitle ${LANG_DUTCH} "Starten bij aanmelden"
LangString StartAtLoginTitle ${LANG_ENGLISH} "Start at login"
LangString StartAtLoginText ${LANG_DUTCH} "Het programma start vanzelf wanneer deze gebruiker zich aanmeldt, zodat de installatie na het opstarten van de pc speelt."
LangString StartAtLoginText ${LANG_ENGLISH} "The program starts by itself when this user logs in, so that the installation plays once the PC has started."
LangString StartAtLoginBox ${LANG_DUTCH} "${NAME} starten bij aanmelden"
LangString StartAtLoginBox ${LANG_ENGLISH} "Start ${NAME} at login"
LangString StillRunning ${LANG_DUTCH} "${NAME} sluit niet af. Sluit het programma en probeer het opnieuw."
LangString StillRunning ${LANG_ENGLISH} "${NAME} does not close. Close the program and try again."
LangString KeepSettings ${LANG_DUTCH} "De gekozen geluiden (settings.dat) en het logboek (journal) bewaren?"
LangString KeepSettings ${LANG_ENGLISH} "Keep the chosen sounds (settings.dat) and the journal?"

Function .onInit
  StrCpy $StartAtLogin ${BST_CHECKED}
FunctionEnd

Function StartAtLoginPage
  !insertmacro MUI_HEADER_TEXT "$(StartAtLoginTitle)" ""
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "$(StartAtLoginText)"
  Pop $0
  ${NSD_CreateCheckbox} 0 44u 100% 12u "$(StartAtLoginBox)"
  Pop $StartAtLoginBox
  ${NSD_SetState} $StartAtLoginBox $StartAtLogin
  nsDialogs::Show
FunctionEnd

Function StartAtLoginPageLeave
  ${NSD_GetState} $StartAtLoginBox $StartAtLogin
FunctionEnd

; A running copy ends the way a closed window ends it: WM_CLOSE to its main window, then the
; installer waits for its process and for the watcher that started it (the same executable,
; its parent, which ends with it), so that no file is replaced under either.
!macro EndRunningProgram
  StrCpy $R9 0
  FindWindow $0 "${WINDOW_CLASS}"
  ${DoWhile} $0 P<> 0
    ${If} $R9 >= 3
      MessageBox MB_OK|MB_ICONSTOP "$(StillRunning)" /SD IDOK
      Abort
    ${EndIf}
    IntOp $R9 $R9 + 1
    System::Call "user32::GetWindowThreadProcessId(p r0, *i .r1)"
    ; SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION
    System::Call "kernel32::OpenProcess(i 0x00101000, i 0, i r1) p .r2"
    StrCpy $3 0
    ${If} $2 P<> 0
      ; PROCESS_BASIC_INFORMATION: its last field is the parent's process id.
      System::Call "*(p, p, p, p, p, p) p .r4"
      System::Call "ntdll::NtQueryInformationProcess(p r2, i 0, p r4, i 48, p 0) i .r5"
      System::Call "*$4(p, p, p, p, p, p .r6)"
      System::Free $4
      ${If} $5 = 0
        System::Call "kernel32::OpenProcess(i 0x00101000, i 0, i r6) p .r3"
        ${If} $3 P<> 0
          System::Call "kernel32::QueryFullProcessImageNameW(p r3, i 0, w .r7, *i ${NSIS_MAX_STRLEN}) i .r8"
          ; Its name's end, compared without regard to case.
          StrLen $9 "\${EXE}"
          IntOp $9 0 - $9
          StrCpy $7 $7 "" $9
          ${If} $8 = 0
          ${OrIf} $7 != "\${EXE}"
            System::Call "kernel32::CloseHandle(p r3)"
            StrCpy $3 0
          ${EndIf}
        ${EndIf}
      ${EndIf}
    ${EndIf}
    System::Call "user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0)"
    ${If} $2 P<> 0
      System::Call "kernel32::WaitForSingleObject(p r2, i 20000)"
      System::Call "kernel32::CloseHandle(p r2)"
    ${Else}
      Sleep 2000
    ${EndIf}
    ${If} $3 P<> 0
      System::Call "kernel32::WaitForSingleObject(p r3, i 10000)"
      System::Call "kernel32::CloseHandle(p r3)"
    ${EndIf}
    FindWindow $0 "${WINDOW_CLASS}"
  ${Loop}
!macroend

Section
  SetOutPath "$INSTDIR"
  !insertmacro EndRunningProgram
  File "${STAGE}\${EXE}"
  File "${STAGE}\bass.dll"
  File "${STAGE}\vardenkol-check.exe"
  SetOutPath "$INSTDIR\speaker-check"
  File "${STAGE}\speaker-check\kanaal-*.wav"
  SetOutPath "$INSTDIR"
  ; The operator's chosen sounds stay over an update.
  SetOverwrite off
  File "${STAGE}\settings.dat"
  SetOverwrite on
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Both start in $INSTDIR, the current folder at the time they are made.
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\${EXE}"
  ${If} $StartAtLogin == ${BST_CHECKED}
    CreateShortcut "$SMSTARTUP\${NAME}.lnk" "$INSTDIR\${EXE}"
  ${Else}
    Delete "$SMSTARTUP\${NAME}.lnk"
  ${EndIf}

  WriteRegStr HKCU "${APPS_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${APPS_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${APPS_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${APPS_KEY}" "DisplayIcon" "$INSTDIR\${EXE}"
  WriteRegStr HKCU "${APPS_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${APPS_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${APPS_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${APPS_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${APPS_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${APPS_KEY}" "EstimatedSize" $0
SectionEnd

Section Uninstall
  !insertmacro EndRunningProgram
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\bass.dll"
  Delete "$INSTDIR\vardenkol-check.exe"
  Delete "$INSTDIR\speaker-check\kanaal-*.wav"
  RMDir "$INSTDIR\speaker-check"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$SMSTARTUP\${NAME}.lnk"
  DeleteRegKey HKCU "${APPS_KEY}"
  ${If} ${FileExists} "$INSTDIR\settings.dat"
  ${OrIf} ${FileExists} "$INSTDIR\journal\*.*"
    MessageBox MB_YESNO|MB_ICONQUESTION "$(KeepSettings)" /SD IDYES IDYES kept
    Delete "$INSTDIR\settings.dat"
    RMDir /r "$INSTDIR\journal"
  kept:
  ${EndIf}
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
