#!/usr/bin/env python3
"""Takes out of what ships everything that makes two builds of one commit
differ: the moment of the build and chance. EPOCH is the time that stands in
for the moment (the last commit's, SOURCE_DATE_EPOCH), in seconds since 1970.

  reproducible.py pe FILE EPOCH
      Every time stamp of a PE file (the COFF header's, the export, resource
      and debug directories') becomes EPOCH; the header's checksum is made
      again when the file had one.
  reproducible.py zip OUTPUT.zip FOLDER EPOCH
      Zips FOLDER (as its own top-level folder) with its entries in name
      order, every entry dated EPOCH and with fixed permissions.
  reproducible.py msi FILE EPOCH
      Rewrites the package's summary information in place: its package code
      (random in wixl's output) becomes one derived from the rest of the
      package, its creation and last-saved times become EPOCH.
"""
import hashlib
import os
import struct
import sys
import time
import uuid
import zipfile

# --- PE --------------------------------------------------------------------


def pe_fix(path, epoch):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    if data[:2] != b"MZ":
        sys.exit(f"reproducible: {path} is no PE file")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"reproducible: {path} is no PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    struct.pack_into("<I", data, pe + 8, epoch)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    count = struct.unpack_from("<I", data, directories - 4)[0]
    table = optional + optional_size

    def offset(rva):
        """The file offset of an address, or None where the file holds no
        bytes for it (sections a symbol file keeps without contents)."""
        for i in range(sections):
            virtual_size, address, raw_size, raw = struct.unpack_from(
                "<IIII", data, table + 40 * i + 8)
            if address <= rva < address + max(virtual_size, raw_size):
                return raw + rva - address if rva - address < raw_size and raw else None
        return None

    def directory(index):
        if index >= count:
            return None, 0
        rva, size = struct.unpack_from("<II", data, directories + 8 * index)
        return (offset(rva) if rva else None), size

    export, _ = directory(0)
    if export is not None:
        struct.pack_into("<I", data, export + 4, epoch)
    resources, _ = directory(2)
    if resources is not None:
        pending = [0]
        while pending:
            node = resources + pending.pop()
            struct.pack_into("<I", data, node + 4, epoch)
            named, numbered = struct.unpack_from("<HH", data, node + 12)
            for i in range(named + numbered):
                target = struct.unpack_from("<I", data, node + 20 + 8 * i)[0]
                if target & 0x80000000:
                    pending.append(target & 0x7FFFFFFF)
    debug, debug_size = directory(6)
    if debug is not None:
        for entry in range(debug, debug + debug_size - 27, 28):
            struct.pack_into("<I", data, entry + 4, epoch)
    checksum_at = optional + 64
    if struct.unpack_from("<I", data, checksum_at)[0]:
        struct.pack_into("<I", data, checksum_at, 0)
        padded = bytes(data) + b"\0" * (len(data) % 2)
        total = 0
        for (word,) in struct.iter_unpack("<H", padded):
            total += word
            total = (total & 0xFFFF) + (total >> 16)
        struct.pack_into("<I", data, checksum_at, (total & 0xFFFF) + len(data))
    with open(path, "wb") as f:
        f.write(data)


# --- zip -------------------------------------------------------------------


def zip_folder(output, folder, epoch):
    # Zip dates are local calendar fields from 1980 on; UTC here, so that
    # the time zone of the building machine does not matter.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    folder = os.path.abspath(folder)
    top = os.path.basename(folder)
    names = []
    for path, dirs, files in os.walk(folder):
        dirs.sort()
        relative = os.path.relpath(path, folder)
        prefix = top if relative == "." else f"{top}/{relative.replace(os.sep, '/')}"
        names.append((prefix + "/", None))
        names.extend((f"{prefix}/{name}", os.path.join(path, name)) for name in sorted(files))
    with zipfile.ZipFile(output, "w") as archive:
        for name, source in sorted(names):
            info = zipfile.ZipInfo(name, stamp)
            info.create_system = 3
            if source is None:
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
            else:
                info.external_attr = 0o100644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(source, "rb") as f:
                    archive.writestr(info, f.read(), compresslevel=9)


# --- Windows Installer package (a compound file) ---------------------------

FREE, END = 0xFFFFFFFF, 0xFFFFFFFE


def compound_stream(data, wanted):
    """The file offsets and lengths of the pieces of stream `wanted` (its
    name as it is stored) in the compound file `data`."""
    sector_shift, mini_shift = struct.unpack_from("<HH", data, 0x1E)
    fat_count, first_directory = struct.unpack_from("<I I", data, 0x2C)
    mini_cutoff, first_mini_fat, _, first_difat, difat_count = struct.unpack_from(
        "<IIIII", data, 0x38)
    size = 1 << sector_shift
    mini = 1 << mini_shift

    def at(sector):
        return (sector + 1) * size

    fat_sectors = [s for s in struct.unpack_from("<109I", data, 0x4C) if s != FREE]
    sector = first_difat
    for _ in range(difat_count):
        entries = struct.unpack_from(f"<{size // 4}I", data, at(sector))
        fat_sectors += [s for s in entries[:-1] if s != FREE]
        sector = entries[-1]
    fat = []
    for s in fat_sectors[:fat_count]:
        fat += struct.unpack_from(f"<{size // 4}I", data, at(s))

    def chain(start):
        sectors = []
        while start not in (END, FREE) and len(sectors) <= len(fat):
            sectors.append(start)
            start = fat[start]
        return sectors

    directory = b"".join(data[at(s):at(s) + size] for s in chain(first_directory))
    entries = []
    for i in range(0, len(directory), 128):
        name_length, kind = struct.unpack_from("<HB", directory, i + 64)
        start, length = struct.unpack_from("<IQ", directory, i + 116)
        name = directory[i:i + max(name_length - 2, 0)].decode("utf-16-le", "replace")
        entries.append((name, kind, start, length))
    root = entries[0]
    for name, kind, start, length in entries:
        if kind != 2 or name != wanted:
            continue
        if length >= mini_cutoff:
            return [(at(s), size) for s in chain(start)], length
        mini_fat = []
        for s in chain(first_mini_fat):
            mini_fat += struct.unpack_from(f"<{size // 4}I", data, at(s))
        container = chain(root[2])
        pieces = []
        while start not in (END, FREE):
            where = start * mini
            pieces.append((at(container[where // size]) + where % size, mini))
            start = mini_fat[start]
        return pieces, length
    return None, 0


def filetime(epoch):
    return (epoch + 11644473600) * 10_000_000


def msi_fix(path, epoch):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    pieces, length = compound_stream(bytes(data), "\x05SummaryInformation")
    if pieces is None:
        sys.exit(f"reproducible: no summary information in {path}")
    stream = bytearray(b"".join(bytes(data[o:o + n]) for o, n in pieces)[:length])
    # What the package code is derived from: everything but this stream.
    rest = bytearray(data)
    for o, n in pieces:
        rest[o:o + n] = bytes(n)
    package_code = "{%s}" % str(uuid.UUID(bytes=hashlib.sha256(rest).digest()[:16], version=4)).upper()

    # A property set: its first section's (id, offset) table, then values.
    section = struct.unpack_from("<I", stream, 28 + 16)[0]
    count = struct.unpack_from("<I", stream, section + 4)[0]
    for i in range(count):
        pid, where = struct.unpack_from("<II", stream, section + 8 + 8 * i)
        value = section + where
        kind = struct.unpack_from("<I", stream, value)[0]
        if pid == 9 and kind == 30:  # the package code, a string
            text_length = struct.unpack_from("<I", stream, value + 4)[0]
            code = package_code.encode("ascii") + b"\0"
            if text_length != len(code):
                sys.exit(f"reproducible: package code of unexpected length in {path}")
            stream[value + 8:value + 8 + len(code)] = code
        elif pid in (11, 12, 13) and kind == 64:  # printed, created, saved
            struct.pack_into("<Q", stream, value + 4, filetime(epoch))
    position = 0
    for o, n in pieces:
        take = min(n, length - position)
        data[o:o + take] = stream[position:position + take]
        position += take
    with open(path, "wb") as f:
        f.write(data)


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "pe" and len(sys.argv) == 4:
        pe_fix(sys.argv[2], int(sys.argv[3]))
    elif command == "zip" and len(sys.argv) == 5:
        zip_folder(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif command == "msi" and len(sys.argv) == 4:
        msi_fix(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
