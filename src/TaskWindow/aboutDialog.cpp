/*
 * Builds the About dialog in code. display makes and shows it, and the constructor lays out its
 * controls once through generatedInitialize. The four version lines are versionControl children of
 * a group box, and the dialog's fields keep pointers to them.
 */
#include "aboutDialog.h"

#include "platform/ui/button.h"
#include "platform/ui/groupBox.h"
#include "platform/ui/iconControl.h"
#include "resources/resourceIdentifiers.h"

using namespace platform;

aboutDialog::classInfoResult aboutDialog::classInfo() {
    return {QStringLiteral("TaskWindow/aboutDialog"), QString()};
}

aboutDialog* aboutDialog::display(window* parent) {
    // Owned by its widget: it goes once it has been closed.
    auto* d = new aboutDialog(parent);
    d->show();
    return d;
}

aboutDialog::aboutDialog(window* parent) : dialog(parent) {
    generatedInitialize();
}

void aboutDialog::generatedInitialize() {
    setFont(fontCreateByName(QStringLiteral("Tahoma"), 8));
    setText(QStringLiteral("About"));
    setRect(rct{122, 26, 322, 130});
    setModal(true);
    setDecoration(titlebar({frameButton::closebutton}));

    button* ok = button::newOk(this);
    ok->setText(QStringLiteral("&OK"));
    // The button's top at 86 sits just below the group box, whose bottom is 22 + 60 = 82.
    ok->setPosition(72, 86);

    auto* box = new groupBox(this);
    box->setText(QString());
    box->setPosition(4, 22);
    box->setSize(192, 60);

    struct line {
        // A reference to the member pointer, so assigning through it in the loop fills that field
        // of the dialog.
        versionControl*& field;
        int y;
        const char16_t* text;
    };
    const line lines[] = {
        {version1_ctl, 12,
         u"File Version: {FileVersionA}.{FileVersionB}.{FileVersionC}.{FileVersionD}"},
        {version3_ctl, 36, u"Company Name: {CompanyName}"},
        {version2_ctl, 24, u"Copyright: {LegalCopyright}"},
        {version_ctl, 0, u"File Description: {FileDescription}"},
    };
    for (const line& l : lines) {
        l.field = new versionControl(box);
        l.field->setPosition(4, l.y);
        l.field->setSize(184, 10);
        l.field->setText(QString::fromUtf16(l.text));
    }

    auto* icon = new iconControl(this);
    icon->setIcon(resourceIdentifiers::aboutIcon);
    icon->setPosition(12, 4);
}
