#!/usr/bin/env python3
"""Writes the Windows Installer source (WiX, for wixl) of the Quillet bundle.

The package installs for the current user without administrator rights into
%LOCALAPPDATA%\\Programs\\Quillet: every file of the bundle folder as it is,
a Start menu shortcut to Quillet.exe with its icon, and an entry in the list
of installed programs. A newer version replaces an older one (a major
upgrade); an older one is refused over a newer one, and the same version
again is refused because each version has a product code of its own.

Each folder is one component whose key is a value under
HKCU\\Software\\Quillet\\Installer, as per-user components need; every folder
the package creates is removed again on uninstall. Nothing the program
writes for the user (its heartbeat folder) is part of the package.

Usage: make_wxs.py BUNDLE_DIR VERSION OUTPUT.wxs
VERSION reads major.minor.patch+build. Source paths are relative to
BUNDLE_DIR: run wixl there.
"""
import os
import re
import sys
import uuid
from xml.sax.saxutils import quoteattr

# Fixed for the life of the product: Windows Installer finds older versions
# by it.
UPGRADE_CODE = "6F1E9A42-2B7C-4C55-9A0D-3E1B7C5D2F40"
# Product codes are derived from the version under this namespace.
PRODUCT_NAMESPACE = uuid.UUID("0B6C4E2A-7D35-4F0E-8C61-5A9F2E4D1B73")
NAME = "Quillet"
PUBLISHER = "Quillet"
REGISTRY_KEY = r"Software\Quillet\Installer"


def msi_version(version):
    match = re.fullmatch(r"(\d+)\.(\d+)\.(\d+)\+(\d+)", version)
    if not match:
        sys.exit("make_wxs: version must read major.minor.patch+build: " + version)
    major, minor, patch, build = (int(part) for part in match.groups())
    # Windows Installer compares the first three fields only, each within
    # these bounds; the build number is carried along for display.
    if major > 255 or minor > 255 or patch > 65535 or build > 65535:
        sys.exit("make_wxs: version out of the installer's range: " + version)
    return f"{major}.{minor}.{patch}.{build}"


def identifier(prefix, relative):
    """A stable identifier for a path in the bundle: letters, digits, dots
    and underscores, at most 72 characters (the installer's limit)."""
    clean = re.sub(r"[^A-Za-z0-9_.]", "_", relative)
    digest = uuid.uuid5(PRODUCT_NAMESPACE, relative).hex[:8]
    return f"{prefix}_{clean[-50:]}_{digest}"


def attributes(**values):
    return " ".join(f"{key}={quoteattr(str(value))}" for key, value in values.items())


def folder_xml(bundle, relative, depth):
    """The Directory children and component of the bundle folder at
    `relative` ("" for the bundle itself)."""
    indent = "  " * depth
    path = os.path.join(bundle, relative)
    entries = sorted(os.listdir(path))
    files = [e for e in entries if os.path.isfile(os.path.join(path, e))]
    folders = [e for e in entries if os.path.isdir(os.path.join(path, e))]
    component_id = identifier("cmp", relative or ".")
    lines = [f'{indent}<Component {attributes(Id=component_id, Guid=str(uuid.uuid5(PRODUCT_NAMESPACE, "component:" + relative)).upper())}>']
    lines.append(f'{indent}  <RegistryValue {attributes(Root="HKCU", Key=REGISTRY_KEY, Name=component_id, Type="integer", Value=1, KeyPath="yes")}/>')
    for name in files:
        file_relative = os.path.join(relative, name) if relative else name
        # Relative to the bundle folder, where wixl runs: it takes no
        # absolute source paths.
        lines.append(f'{indent}  <File {attributes(Id=identifier("file", file_relative), Name=name, Source=file_relative)}/>')
    lines.append(f'{indent}  <RemoveFolder {attributes(Id=identifier("rm", relative or "."), On="uninstall")}/>')
    lines.append(f"{indent}</Component>")
    components = [component_id]
    for name in folders:
        sub_relative = os.path.join(relative, name) if relative else name
        lines.append(f'{indent}<Directory {attributes(Id=identifier("dir", sub_relative), Name=name)}>')
        sub_lines, sub_components = folder_xml(bundle, sub_relative, depth + 1)
        lines.extend(sub_lines)
        components.extend(sub_components)
        lines.append(f"{indent}</Directory>")
    return lines, components


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    bundle, version, output = sys.argv[1:]
    bundle = os.path.abspath(bundle)
    if not os.path.isfile(os.path.join(bundle, "Quillet.exe")):
        sys.exit(f"make_wxs: no Quillet.exe in {bundle}")
    numeric = msi_version(version)
    product_code = str(uuid.uuid5(PRODUCT_NAMESPACE, "product:" + numeric)).upper()
    folder_lines, components = folder_xml(bundle, "", 6)
    exe = "Quillet.exe"
    refs = "\n".join(f'      <ComponentRef Id="{c}"/>' for c in components + ["cmp_shortcut"])
    text = f"""<?xml version="1.0" encoding="utf-8"?>
<!-- Made by packaging/make_wxs.py from the bundle folder; not edited by hand. -->
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product {attributes(Id=product_code, Name=NAME, Language=1033, Version=numeric, Manufacturer=PUBLISHER, UpgradeCode=UPGRADE_CODE)}>
    <Package {attributes(InstallerVersion=500, Compressed="yes", InstallScope="perUser", Description=f"{NAME} {version}", Manufacturer=PUBLISHER)}/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of Quillet is already installed. Uninstall it first to install this one."/>
    <Media Id="1" Cabinet="quillet.cab" EmbedCab="yes"/>
    <Icon {attributes(Id="Quillet.exe", SourceFile=exe)}/>
    <Property Id="ARPPRODUCTICON" Value="Quillet.exe"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Property Id="ARPNOREPAIR" Value="1"/>
    <CustomAction Id="SetInstallLocation" Property="ARPINSTALLLOCATION" Value="[INSTALLDIR]"/>
    <!-- Right after the folders are resolved (wixl places actions by
         number only). -->
    <InstallExecuteSequence>
      <Custom Action="SetInstallLocation" Sequence="1001"/>
    </InstallExecuteSequence>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="LocalAppDataFolder">
        <Directory Id="ProgramsFolder" Name="Programs">
          <Directory Id="INSTALLDIR" Name="{NAME}">
{chr(10).join(folder_lines)}
          </Directory>
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder">
        <Component {attributes(Id="cmp_shortcut", Guid=str(uuid.uuid5(PRODUCT_NAMESPACE, "component:shortcut")).upper())}>
          <Shortcut {attributes(Id="StartMenuShortcut", Name=NAME, Description=NAME, Target="[INSTALLDIR]Quillet.exe", WorkingDirectory="INSTALLDIR", Icon="Quillet.exe")}/>
          <RegistryValue {attributes(Root="HKCU", Key=REGISTRY_KEY, Name="shortcut", Type="integer", Value=1, KeyPath="yes")}/>
        </Component>
      </Directory>
    </Directory>
    <Feature Id="Quillet" Level="1" Title="Quillet">
{refs}
    </Feature>
  </Product>
</Wix>
"""
    with open(output, "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main()
