#pragma once
// A line of static text whose placeholders in braces, such as "{CompanyName}", are filled from
// the running executable's version block when the text is set.

#include "platform/ui/controlSupport.h"

class QLabel;

namespace platform {

class versionControl : public controlSupport {
public:
    explicit versionControl(window* container);

    // Fills the placeholders (see versionText.h) and shows the result, which becomes the text.
    void setText(const QString& textTemplate);

    QLabel* label() const;

protected:
    void applyText() override;
};

} // namespace platform
