/*
 * Finds a section by name in a 64-bit ELF file of the host's byte order. It reads the file header,
 * then the section-name string table, then walks the section headers in order and returns the
 * bytes of the first one whose name matches. Each read is bounded by the file's size, and a
 * section header that cannot be read ends the search with nothing.
 */
#include "elfSection.h"

#include <QFile>
#include <QSysInfo>
#include <cstring>
#include <elf.h>

namespace platform {
namespace {

template <typename T> bool readAt(QFile& file, qint64 offset, T& out) {
    // The offset must leave room for a whole T before the end of the file.
    if (offset < 0 || offset > file.size() - qint64(sizeof(T)) || !file.seek(offset))
        return false;
    return file.read(reinterpret_cast<char*>(&out), sizeof(T)) == qint64(sizeof(T));
}

std::optional<QByteArray> readBytes(QFile& file, quint64 offset, quint64 size) {
    const auto fileSize = quint64(file.size());
    // The size is compared with the room left after offset, so offset + size is never computed and
    // cannot overflow.
    if (offset > fileSize || size > fileSize - offset || !file.seek(qint64(offset)))
        return std::nullopt;
    QByteArray bytes = file.read(qint64(size));
    if (quint64(bytes.size()) != size)
        return std::nullopt;
    return bytes;
}

// Checks the magic, the 64-bit class and the host's byte order; section headers are read straight
// into Elf64_Shdr, so their recorded size must match it.
bool isNativeElf64(const Elf64_Ehdr& header) {
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
           header.e_ident[EI_CLASS] == ELFCLASS64 &&
           header.e_ident[EI_DATA] ==
               (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB) &&
           header.e_shentsize == sizeof(Elf64_Shdr);
}

} // namespace

std::optional<QByteArray> readElfSection(const QString& filePath, const QByteArray& sectionName,
                                         qint64 maxSize) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Elf64_Ehdr header;
    if (!readAt(file, 0, header) || !isNativeElf64(header) || header.e_shstrndx == SHN_UNDEF ||
        header.e_shstrndx >= header.e_shnum || header.e_shoff > quint64(file.size()))
        return std::nullopt;

    auto sectionHeader = [&](unsigned index) -> std::optional<Elf64_Shdr> {
        Elf64_Shdr s;
        const quint64 offset = header.e_shoff + quint64(index) * sizeof(Elf64_Shdr);
        if (offset > quint64(file.size()) || !readAt(file, qint64(offset), s))
            return std::nullopt;
        return s;
    };
    const auto names = sectionHeader(header.e_shstrndx);
    // The name table may be up to 16 times maxSize: 1 MiB with the default of 64 KiB.
    if (!names || names->sh_type != SHT_STRTAB || names->sh_size > quint64(maxSize) * 16)
        return std::nullopt;
    const auto nameTable = readBytes(file, names->sh_offset, names->sh_size);
    if (!nameTable)
        return std::nullopt;

    // Index 0 is the reserved null section, so the search starts at 1.
    for (unsigned i = 1; i < header.e_shnum; ++i) {
        const auto s = sectionHeader(i);
        if (!s)
            return std::nullopt;
        if (s->sh_name >= quint64(nameTable->size()))
            continue;
        // The name runs up to the next NUL inside the table; a name without one is no match.
        const char* name = nameTable->constData() + s->sh_name;
        const auto room = size_t(nameTable->size()) - s->sh_name;
        if (::strnlen(name, room) == room || sectionName != QByteArray(name))
            continue;
        // A SHT_NOBITS section has no bytes in the file, so there is nothing to return.
        if (s->sh_type == SHT_NOBITS || s->sh_size > quint64(maxSize))
            return std::nullopt;
        return readBytes(file, s->sh_offset, s->sh_size);
    }
    return std::nullopt;
}

} // namespace platform
