; The French installer of KORVELIN for Windows x86-64, per machine: the program with Qt's DLLs
; and plugins, Qt's French texts, the Liberation fonts, the licences; a Start menu entry with
; the program's icon, and an uninstaller registered in the installed programs list that removes
; exactly what was installed.
;
; makensis -DVERSION=1.0 -DSOURCE=<staged program folder> -DSORTIE=<installer.exe> korvelin.nsi
; The staged folder holds fichiers.nsh and suppressions.nsh, the lists of what it holds
; (tools/windows writes them).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"

!define NOM "KORVELIN"
!define EDITEUR "L'équipe KORVELIN"
!define CLE_DESINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVELIN"

Name "${NOM} ${VERSION}"
OutFile "${SORTIE}"
InstallDir "$PROGRAMFILES64\${NOM}"
InstallDirRegKey HKLM "${CLE_DESINSTALLATION}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1036 "ProductName" "${NOM}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de ${NOM} ${VERSION}"
VIAddVersionKey /LANG=1036 "CompanyName" "${EDITEUR}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "${EDITEUR}"

!define MUI_ICON "${SOURCE}/korvelin.ico"
!define MUI_UNICON "${SOURCE}/korvelin.ico"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${SOURCE}/licences/LISEZ-MOI.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Function .onInit
    SetShellVarContext all
    SetRegView 64
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "${NOM} demande une version 64 bits de Windows." /SD IDOK
        Abort
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Section "${NOM}"
    SetOutPath "$INSTDIR"
    !include "${SOURCE}/fichiers.nsh"
    WriteUninstaller "$INSTDIR\desinstaller.exe"

    CreateShortCut "$SMPROGRAMS\${NOM}.lnk" "$INSTDIR\korvelin.exe" "" "$INSTDIR\korvelin.exe" 0

    WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayName" "${NOM}"
    WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayIcon" "$\"$INSTDIR\korvelin.exe$\",0"
    WriteRegStr HKLM "${CLE_DESINSTALLATION}" "Publisher" "${EDITEUR}"
    WriteRegStr HKLM "${CLE_DESINSTALLATION}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${CLE_DESINSTALLATION}" "UninstallString" "$\"$INSTDIR\desinstaller.exe$\""
    WriteRegStr HKLM "${CLE_DESINSTALLATION}" "QuietUninstallString" "$\"$INSTDIR\desinstaller.exe$\" /S"
    WriteRegDWORD HKLM "${CLE_DESINSTALLATION}" "NoModify" 1
    WriteRegDWORD HKLM "${CLE_DESINSTALLATION}" "NoRepair" 1
    WriteRegDWORD HKLM "${CLE_DESINSTALLATION}" "EstimatedSize" ${TAILLE_KO}
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${NOM}.lnk"
    !include "${SOURCE}/suppressions.nsh"
    Delete "$INSTDIR\desinstaller.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${CLE_DESINSTALLATION}"
SectionEnd
