#pragma once
// Fills the placeholders of a version text, such as "File Version: {FileVersionA}.{FileVersionB}",
// from a version block.

#include "versionBlock.h"

#include <QString>
#include <optional>

namespace platform {

// Each "{name}" (letters and white space between braces) becomes the block's value:
// {FileVersionA} to {FileVersionC} the first three parts of FileVersion split at ".",
// {FileVersionD} the fourth part when FileVersion has exactly four, any other name the string
// of that name. What the block does not have becomes empty text; it is never an error.
QString fillVersionPlaceholders(const QString& text, const std::optional<versionBlock>& block);

} // namespace platform
