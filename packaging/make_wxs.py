#!/usr/bin/env python3
"""Writes the Windows Installer source (WiX, for wixl) of the Quillet bundle.

The package installs for the current user without administrator rights into
%LOCALAPPDATA%\\Programs\\Quillet (or the INSTALLDIR given at install time,
which is remembered): every file of the bundle folder as it is, a Start menu
shortcut to Quillet.exe with its icon, and an entry in the list of installed
programs. A per-machine install (ALLUSERS=1, or ALLUSERS=2 without
MSIINSTALLPERUSER=1) is refused with a message saying so.

Versions: Windows Installer compares the first three fields of a product
version only, so the build number has to be inside them: major.minor.patch+build
becomes major.minor.(1000 * patch + build), e.g. 1.0.0+1 is 1.0.1 and 1.0.1+2
is 1.0.1002. Within the bounds below that is one to one and keeps the order of
the versions, so any two versions upgrade one over the other or are refused as
a downgrade. The product code is made from that version.

Components: every binary (.exe, .dll, .so) is a component of its own whose
key is the file, so that repair and the installer's checks see a missing
binary; its File row carries the version from the binary's version resource
when it has one. The other files of a folder are one component keyed by a
value under HKCU\\Software\\Quillet\\Installer, as per-user components need.
Every folder the package creates is removed on uninstall, and the per-user
Programs folder too when Quillet's was its last content. Nothing the program
writes for the user (its heartbeat folder) is part of the package.

Usage: make_wxs.py BUNDLE_DIR VERSION ICON OUTPUT.wxs FILE_VERSIONS
VERSION reads major.minor.patch+build; ICON is a .ico file. Source paths are
written relative to BUNDLE_DIR: run wixl there. FILE_VERSIONS receives one
line "<File id> <version>" per versioned binary: wixl leaves the File table's
Version column empty, and scripts/package.sh fills it in from these lines.
"""
import os
import re
import struct
import sys
import uuid
from xml.sax.saxutils import quoteattr

# Fixed for the life of the product: Windows Installer finds older versions
# by it.
UPGRADE_CODE = "6F1E9A42-2B7C-4C55-9A0D-3E1B7C5D2F40"
# Product and component codes are derived under this namespace.
PRODUCT_NAMESPACE = uuid.UUID("0B6C4E2A-7D35-4F0E-8C61-5A9F2E4D1B73")
NAME = "Quillet"
PUBLISHER = "Quillet"
REGISTRY_KEY = r"Software\Quillet\Installer"
BINARY_SUFFIXES = (".exe", ".dll", ".so")
# The bounds of each field of QUILLET_VERSION (the top-level CMakeLists.txt
# checks the same): the installer's own limits are 255, 255 and 65535, and
# the third field holds the patch in its thousands.
MAX_MAJOR, MAX_MINOR, MAX_PATCH, MAX_BUILD = 255, 255, 64, 999


def msi_version(version):
    """The product version Windows Installer compares, for a
    major.minor.patch+build version."""
    match = re.fullmatch(r"(\d+)\.(\d+)\.(\d+)\+(\d+)", version)
    if not match:
        sys.exit("make_wxs: version must read major.minor.patch+build: " + version)
    major, minor, patch, build = (int(part) for part in match.groups())
    if (major > MAX_MAJOR or minor > MAX_MINOR or patch > MAX_PATCH or
            build > MAX_BUILD):
        sys.exit(f"make_wxs: version out of the installer's range "
                 f"({MAX_MAJOR}.{MAX_MINOR}.{MAX_PATCH}+{MAX_BUILD} at most): "
                 + version)
    return f"{major}.{minor}.{1000 * patch + build}"


def pe_file_version(path):
    """The file version in a PE file's version resource ("1.0.0.1"), or None
    when the file has none (or is no PE file)."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        if data[:2] != b"MZ":
            return None
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            return None
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        resource_rva, resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
        if resource_rva == 0:
            return None
        table = optional + optional_size

        def offset(rva):
            for i in range(sections):
                virtual_size, address, raw_size, raw = struct.unpack_from(
                    "<IIII", data, table + 40 * i + 8)
                if address <= rva < address + max(virtual_size, raw_size):
                    return raw + rva - address
            raise ValueError("address outside every section")

        base = offset(resource_rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
            for i in range(named + numbered):
                yield struct.unpack_from("<II", data, base + directory + 16 + 8 * i)

        # Type RT_VERSION (16), then its first name and first language.
        node = next((target for name, target in entries(0) if name == 16), None)
        for _ in range(2):
            if node is None or not node & 0x80000000:
                return None
            node = next((target for _, target in entries(node & 0x7FFFFFFF)), None)
        if node is None or node & 0x80000000:
            return None
        data_rva, data_size = struct.unpack_from("<II", data, base + node)
        info = data[offset(data_rva):offset(data_rva) + data_size]
        fixed = info.find(struct.pack("<I", 0xFEEF04BD))
        if fixed < 0:
            return None
        ms, ls = struct.unpack_from("<II", info, fixed + 8)
    except (struct.error, ValueError, StopIteration):
        return None
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


def identifier(prefix, relative):
    """A stable identifier for a path in the bundle: letters, digits, dots
    and underscores, at most 72 characters (the installer's limit)."""
    clean = re.sub(r"[^A-Za-z0-9_.]", "_", relative)
    digest = uuid.uuid5(PRODUCT_NAMESPACE, relative).hex[:8]
    return f"{prefix}_{clean[-50:]}_{digest}"


def guid(name):
    return str(uuid.uuid5(PRODUCT_NAMESPACE, name)).upper()


def attributes(**values):
    return " ".join(f"{key}={quoteattr(str(value))}" for key, value in values.items())


def folder_xml(bundle, relative, depth, versions):
    """The components and Directory children of the bundle folder at
    `relative` ("" for the bundle itself), and their component ids."""
    indent = "  " * depth
    path = os.path.join(bundle, relative)
    entries = sorted(os.listdir(path))
    files = [e for e in entries if os.path.isfile(os.path.join(path, e))]
    folders = [e for e in entries if os.path.isdir(os.path.join(path, e))]
    lines, components = [], []
    # Relative to the bundle folder, where wixl runs: it takes no absolute
    # source paths.
    for name in files:
        if not name.lower().endswith(BINARY_SUFFIXES):
            continue
        file_relative = os.path.join(relative, name) if relative else name
        component_id = identifier("cmp", file_relative)
        file_id = identifier("file", file_relative)
        version = pe_file_version(os.path.join(bundle, file_relative))
        if version:
            versions.append((file_id, version))
        lines.append(f'{indent}<Component {attributes(Id=component_id, Guid=guid("component:" + file_relative))}>')
        lines.append(f'{indent}  <File {attributes(Id=file_id, Name=name, Source=file_relative, KeyPath="yes")}/>')
        lines.append(f"{indent}</Component>")
        components.append(component_id)
    component_id = identifier("cmp", relative or ".")
    lines.append(f'{indent}<Component {attributes(Id=component_id, Guid=guid("component:" + relative))}>')
    lines.append(f'{indent}  <RegistryValue {attributes(Root="HKCU", Key=REGISTRY_KEY, Name=component_id, Type="integer", Value=1, KeyPath="yes")}/>')
    if not relative:
        # Found again by the search below in every later session: repair,
        # upgrade and uninstall.
        lines.append(f'{indent}  <RegistryValue {attributes(Root="HKCU", Key=REGISTRY_KEY, Name="InstallDir", Type="string", Value="[INSTALLDIR]")}/>')
    for name in files:
        if name.lower().endswith(BINARY_SUFFIXES):
            continue
        file_relative = os.path.join(relative, name) if relative else name
        lines.append(f'{indent}  <File {attributes(Id=identifier("file", file_relative), Name=name, Source=file_relative)}/>')
    lines.append(f'{indent}  <RemoveFolder {attributes(Id=identifier("rm", relative or "."), On="uninstall")}/>')
    lines.append(f"{indent}</Component>")
    components.append(component_id)
    for name in folders:
        sub_relative = os.path.join(relative, name) if relative else name
        lines.append(f'{indent}<Directory {attributes(Id=identifier("dir", sub_relative), Name=name)}>')
        sub_lines, sub_components = folder_xml(bundle, sub_relative, depth + 1, versions)
        lines.extend(sub_lines)
        components.extend(sub_components)
        lines.append(f"{indent}</Directory>")
    return lines, components


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    bundle, version, icon, output, versions_output = sys.argv[1:]
    bundle = os.path.abspath(bundle)
    if not os.path.isfile(os.path.join(bundle, "Quillet.exe")):
        sys.exit(f"make_wxs: no Quillet.exe in {bundle}")
    with open(icon, "rb") as f:
        if f.read(4) != b"\0\0\1\0":
            sys.exit(f"make_wxs: {icon} is no .ico file")
    icon = os.path.relpath(os.path.abspath(icon), bundle)
    numeric = msi_version(version)
    product_code = guid("product:" + numeric)
    versions = []
    folder_lines, components = folder_xml(bundle, "", 6, versions)
    refs = "\n".join(f'      <ComponentRef Id="{c}"/>' for c in components + ["cmp_programs", "cmp_shortcut"])
    per_user = "Quillet installs for the current user only. Install it without ALLUSERS, or with ALLUSERS=2 and MSIINSTALLPERUSER=1."
    text = f"""<?xml version="1.0" encoding="utf-8"?>
<!-- Made by packaging/make_wxs.py from the bundle folder; not edited by hand. -->
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product {attributes(Id=product_code, Name=NAME, Language=1033, Version=numeric, Manufacturer=PUBLISHER, UpgradeCode=UPGRADE_CODE)}>
    <Package {attributes(InstallerVersion=500, Compressed="yes", InstallScope="perUser", Description=f"{NAME} {version}", Manufacturer=PUBLISHER)}/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of Quillet is already installed. Uninstall it first to install this one."/>
    <Condition {attributes(Message=per_user)}>Installed OR NOT ALLUSERS OR (ALLUSERS = 2 AND MSIINSTALLPERUSER = 1)</Condition>
    <Media Id="1" Cabinet="quillet.cab" EmbedCab="yes"/>
    <Icon {attributes(Id="Quillet.ico", SourceFile=icon)}/>
    <Property Id="ARPPRODUCTICON" Value="Quillet.ico"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Property Id="ARPNOREPAIR" Value="1"/>
    <!-- The folder of an earlier install. The search overrides a folder
         given on the command line, so that one is kept aside before the
         search and put back after it. -->
    <Property Id="INSTALLDIR">
      <RegistrySearch {attributes(Id="RememberedInstallDir", Root="HKCU", Key=REGISTRY_KEY, Name="InstallDir", Type="raw")}/>
    </Property>
    <CustomAction Id="KeepGivenInstallDir" Property="QUILLET_GIVEN_INSTALLDIR" Value="[INSTALLDIR]"/>
    <CustomAction Id="RestoreGivenInstallDir" Property="INSTALLDIR" Value="[QUILLET_GIVEN_INSTALLDIR]"/>
    <CustomAction Id="SetInstallLocation" Property="ARPINSTALLLOCATION" Value="[INSTALLDIR]"/>
    <!-- wixl places actions by number only: the search is AppSearch (50),
         the folders are resolved by CostFinalize (1000). -->
    <InstallUISequence>
      <Custom Action="KeepGivenInstallDir" Sequence="49">INSTALLDIR</Custom>
      <Custom Action="RestoreGivenInstallDir" Sequence="51">QUILLET_GIVEN_INSTALLDIR</Custom>
    </InstallUISequence>
    <InstallExecuteSequence>
      <Custom Action="KeepGivenInstallDir" Sequence="49">INSTALLDIR</Custom>
      <Custom Action="RestoreGivenInstallDir" Sequence="51">QUILLET_GIVEN_INSTALLDIR</Custom>
      <Custom Action="SetInstallLocation" Sequence="1001"/>
    </InstallExecuteSequence>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="LocalAppDataFolder">
        <Directory Id="ProgramsFolder" Name="Programs">
          <!-- The per-user Programs folder goes when it is empty (another
               program's folder there stays); wixl's RemoveFolder takes no
               Directory, hence a component of its own there. -->
          <Component {attributes(Id="cmp_programs", Guid=guid("component:programs"))}>
            <RegistryValue {attributes(Root="HKCU", Key=REGISTRY_KEY, Name="programs", Type="integer", Value=1, KeyPath="yes")}/>
            <RemoveFolder Id="rm_programs" On="uninstall"/>
          </Component>
          <Directory Id="INSTALLDIR" Name="{NAME}">
{chr(10).join(folder_lines)}
          </Directory>
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder">
        <Component {attributes(Id="cmp_shortcut", Guid=guid("component:shortcut"))}>
          <Shortcut {attributes(Id="StartMenuShortcut", Name=NAME, Description=NAME, Target="[INSTALLDIR]Quillet.exe", WorkingDirectory="INSTALLDIR", Icon="Quillet.ico")}/>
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
    with open(versions_output, "w", encoding="utf-8") as out:
        out.writelines(f"{file_id} {v}\n" for file_id, v in versions)


if __name__ == "__main__":
    main()
