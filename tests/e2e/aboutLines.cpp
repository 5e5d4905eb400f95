/*
 * Reads the executable file's bytes, finds the section named ".tessaly_version" in a 64-bit ELF
 * image, and turns the block inside it into a map of "Name=value" strings. The block must start
 * with a "TESSALY-VERSION 1" header line. aboutLines builds the four About lines from that map, in
 * a fixed order. A missing name yields empty text. FileVersion is padded so that it always has
 * four dot-separated places.
 */
#include "aboutLines.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

// The bytes of one section of a 64-bit ELF file.
std::string elfSection(const std::string& file, const char* name) {
    // Returns empty text when the file is shorter than an ELF header, lacks the ELF magic, or is
    // not a 64-bit image. A section whose data would run past the end of the file is passed over.
    Elf64_Ehdr header;
    if (file.size() < sizeof header)
        return {};
    std::memcpy(&header, file.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return {};
    // A section header entry that would lie beyond the end of the file comes back zeroed, not
    // read.
    auto section = [&](std::size_t index) {
        Elf64_Shdr s{};
        const std::size_t at = header.e_shoff + index * header.e_shentsize;
        if (at + sizeof s <= file.size())
            std::memcpy(&s, file.data() + at, sizeof s);
        return s;
    };
    const Elf64_Shdr names = section(header.e_shstrndx);
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr s = section(i);
        // The name is looked up at an offset into the section-name string table, which is the
        // section at index e_shstrndx.
        const std::size_t nameAt = names.sh_offset + s.sh_name;
        if (nameAt < file.size() && std::strcmp(file.c_str() + nameAt, name) == 0 &&
            s.sh_offset + s.sh_size <= file.size())
            return file.substr(s.sh_offset, s.sh_size);
    }
    return {};
}

} // namespace

std::map<QString, QString> versionStrings(const std::string& executable) {
    std::ifstream in(executable, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string section = elfSection(bytes.str(), ".tessaly_version");
    // rfind with a start position of 0 only tests for a prefix, so the header must open the
    // section.
    if (section.rfind("TESSALY-VERSION 1\n", 0) != 0)
        throw std::runtime_error(executable + " carries no version block");
    // Only the text before the first NUL is used, so any padding after the block is dropped.
    const QString block = QString::fromUtf8(section.substr(0, section.find('\0')));
    std::map<QString, QString> strings;
    // mid(1) skips the header line. Lines that start with '[' are skipped, as are lines with no
    // name before the '='. The first '=' splits name from value, so "A=b=c" maps A to "b=c". A
    // repeated name keeps its last value.
    for (const QString& line : block.split(u'\n').mid(1)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && !line.startsWith(u'['))
            strings[line.left(equals)] = line.mid(equals + 1);
    }
    return strings;
}

QStringList aboutLines(const std::string& executable) {
    auto strings = versionStrings(executable);
    // operator[] yields empty text for a missing name. For example, "1.2" is padded to "1", "2",
    // "", which gives "File Version: 1.2..".
    QStringList version = strings[QStringLiteral("FileVersion")].split(u'.');
    while (version.size() < 3)
        version << QString();
    // The fourth place is filled only when there are exactly four parts. With "1.2.3.4.5" it is
    // empty, which gives "1.2.3.".
    const QString fourth = version.size() == 4 ? version[3] : QString();
    return {
        QStringLiteral("File Description: ") + strings[QStringLiteral("FileDescription")],
        QStringLiteral("File Version: %1.%2.%3.%4").arg(version[0], version[1], version[2], fourth),
        QStringLiteral("Copyright: ") + strings[QStringLiteral("LegalCopyright")],
        QStringLiteral("Company Name: ") + strings[QStringLiteral("CompanyName")],
    };
}

} // namespace e2e
