; Calls each family of commands and prints the results. It removes what it writes.
; Build it with: makensis demo.nsi
; -DPLUGINS=<folder> says where Tamble2.dll is. The Download section needs -DHTTP_URL=<of a short text>,
; -DHTTPS_URL=<the same> and -DIMPOSTOR_URL=<of a server with a bad certificate>.

!define /ifndef PLUGINS "..\..\Plugins\x86-ansi"
!define /ifndef OUTPUT "demo.exe"

Unicode false
!addplugindir /x86-ansi "${PLUGINS}"
OutFile "${OUTPUT}"
SilentInstall silent
RequestExecutionLevel admin

!define KEY "Software\TambleDemo"

!macro Print text
  Tamble2::WriteStdout "${text}$\n"
  Pop $9
!macroend

; Pops a result and prints it.
!macro Show label
  Pop $0
  !insertmacro Print "  ${label}: $0"
!macroend

Section "Text"
  !insertmacro Print "Text"
  Tamble2::Clean "my product"
  !insertmacro Show "Clean"
  Tamble2::URLEncode "50% off/today"
  !insertmacro Show "URLEncode"
  Tamble2::Replace "Hello, NAME" "NAME" "world"
  !insertmacro Show "Replace"
  Tamble2::ValidateEmailAddress "ada@example.com"
  !insertmacro Show "ValidateEmailAddress"
SectionEnd

Section "System"
  !insertmacro Print "System"
  Tamble2::CheckReg64Bit
  !insertmacro Show "CheckReg64Bit"
  Tamble2::GetCountOfCPUCores
  !insertmacro Show "GetCountOfCPUCores"
  Tamble2::Time
  !insertmacro Show "Time"
  Tamble2::GetRandomText 4
  !insertmacro Show "GetRandomText"
SectionEnd

Section "Registry values"
  !insertmacro Print "The 64-bit registry"
  Tamble2::WriteKeyHKLM64Bit "${KEY}" "Version" "2.0"
  !insertmacro Show "WriteKeyHKLM64Bit"
  Tamble2::ReadKeyHKLM64Bit "${KEY}" "Version"
  !insertmacro Show "ReadKeyHKLM64Bit"
  Tamble2::DeleteKeyHKLM64Bit "${KEY}" ""
  !insertmacro Show "DeleteKeyHKLM64Bit"
SectionEnd

Section "Registry lists"
  !insertmacro Print "Import, lists and IDE paths"
  Tamble2::RegImport 'REGEDIT4$\n[HKEY_CURRENT_USER\${KEY}\Library]$\n"Search Path"="C:\Lib\Sub;C:\Old"$\n'
  !insertmacro Show "RegImport"
  Tamble2::RemoveRegStrNoCase HKCU "${KEY}\Library" "Search Path" "c:\old" ";"
  !insertmacro Show "RemoveRegStrNoCase"
  Tamble2::AddDelphiPath "${KEY}" "C:\Lib"
  ReadRegStr $0 HKCU "${KEY}\Library" "Search Path"
  !insertmacro Print "  after AddDelphiPath: $0"
  DeleteRegKey HKCU "${KEY}"
SectionEnd

Section "Files"
  !insertmacro Print "Files"
  InitPluginsDir
  FileOpen $1 "$PLUGINSDIR\template.ini" w
  FileWrite $1 "home=@ port=PORT"
  FileClose $1
  Tamble2::ReplaceInFile "$PLUGINSDIR\template.ini" "$PLUGINSDIR\app.ini" "C:\App"
  !insertmacro Show "ReplaceInFile"
  Tamble2::ReplaceTokenInFile "$PLUGINSDIR\app.ini" "PORT" "18080"
  !insertmacro Show "ReplaceTokenInFile"
  FileOpen $1 "$PLUGINSDIR\app.ini" r
  FileRead $1 $0
  FileClose $1
  !insertmacro Print "  app.ini: $0"
SectionEnd

!ifdef HTTP_URL
Section "Download"
  !insertmacro Print "Download"
  Tamble2::Download "${HTTP_URL}"
  !insertmacro Show "over HTTP"
  !insertmacro Show "latest version"
  Tamble2::Download "${HTTPS_URL}"
  !insertmacro Show "over HTTPS"
  !insertmacro Show "latest version"
  Tamble2::Download "${IMPOSTOR_URL}"
  !insertmacro Show "from an impostor"
  !insertmacro Show "reason"
SectionEnd
!endif
