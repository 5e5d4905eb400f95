// A picture of the real window under Xvfb: the frame with a form after CHECK AXIOM, kept in the
// build folder (artifacts/tessaly.png) for CI and the README.

#include "../standin/OdbcClient.h"
#include "programFixture.h"

#include <QColor>
#include <QImage>

#include <filesystem>
#include <map>

#ifndef TESSALY_E2E_ARTIFACTS
#error "TESSALY_E2E_ARTIFACTS must name the folder for the screenshot"
#endif

namespace e2e {
namespace {

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (!folders.empty()) {
        const auto colon = folders.find(':');
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(0, colon)) / program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
    }
    return false;
}

class screenshot : public programFixture {};

TEST_F(screenshot, FrameWithAFormAfterCheckAxiomUnderXvfb) {
    if (!onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    const QString formula = QStringLiteral("p \\lor \\neg p");
    const auto commands = checkFormula(formula);
    std::filesystem::create_directories(TESSALY_E2E_ARTIFACTS);
    const std::string picture = std::string(TESSALY_E2E_ARTIFACTS) + "/tessaly.png";
    std::filesystem::remove(picture);

    const programReport report = run(script({
                                         {"toolbar New", "form 1"},
                                         workThrough(formula, commands),
                                         {"shot " + picture, "menu &File/E&xit"},
                                     }),
                                     display::xvfb);

    ASSERT_FALSE(report.timedOut) << report.describe();
    EXPECT_EQ(report.exitStatus, 0) << report.describe();
    ASSERT_TRUE(report.scriptDone()) << report.describe();
    // The picture shows the derivation the database answers.
    standin::tds::test::OdbcClient client(server().connectionString());
    EXPECT_EQ(json(formSeen(report, QStringLiteral("after CHECK AXIOM"))),
              json(replay(client, formula, commands).back()));

    // Taken from the X server's screen, the size of the frame.
    const QJsonObject shot = report.step(QStringLiteral("shot"));
    EXPECT_TRUE(shot[QStringLiteral("fromScreen")].toBool()) << json(shot);
    const QImage image(QString::fromStdString(picture));
    ASSERT_FALSE(image.isNull()) << picture << " is not a picture";
    EXPECT_EQ(image.width(), shot[QStringLiteral("frameWidth")].toInt());
    EXPECT_EQ(image.height(), shot[QStringLiteral("frameHeight")].toInt());
    EXPECT_GE(image.width(), 800);
    EXPECT_GE(image.height(), 600);

    // Not blank: many colours (text, icons, tables), no colour covering nearly everything.
    std::map<QRgb, long> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++colours[image.pixel(x, y)];
    long commonest = 0;
    for (const auto& [colour, count] : colours)
        commonest = std::max(commonest, count);
    EXPECT_GE(colours.size(), 32u);
    EXPECT_LT(double(commonest) / (double(image.width()) * image.height()), 0.9);
}

} // namespace
} // namespace e2e
