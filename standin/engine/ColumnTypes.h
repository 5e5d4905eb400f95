#pragma once
// The wire type of a result column: from the column's declared type when it has one that we
// know, otherwise from the storage class of its first value.

#include "Engine.h"

#include <optional>
#include <string>
#include <string_view>

namespace standin {

// INT, NVARCHAR(40), DECIMAL(10,2), VARCHAR(MAX), ... in any case; nothing for a type we
// do not know (then the first value decides).
std::optional<Column> columnFromDeclaredType(const std::string& name, std::string_view declared);

// The storage class as SQLite reports it (SQLITE_INTEGER, ...) and the value's size: UTF-16
// units of a text, bytes of a blob. Text and blobs get the longest bounded length, or MAX when
// the first value is longer.
Column columnFromFirstValue(const std::string& name, int storageClass, int size);

std::string typeName(SqlType type); // "int", "nvarchar", ... as SQL Server names them

} // namespace standin
