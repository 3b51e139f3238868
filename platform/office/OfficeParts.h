#pragma once
// The parts of the office's installation a pane needs, each with the Debian package that brings it, and
// the sentences the programs say when one is missing or broken. No office is started to tell.
#include "platform/os/Error.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quor::office {

struct OfficePart {
    QString name;      // in Chinese, as the teacher reads it
    QString package;   // the Debian package that brings it
    QStringList files; // under the office's folder; one missing is the part missing
};

// Every part, the office itself first.
const std::vector<OfficePart>& officeParts();
// The part a package brings (one of officeParts()).
const OfficePart& officePart(const QString& package);
// The parts whose files the office's folder (an installation like /usr/lib/libreoffice) lacks.
std::vector<OfficePart> missingOfficeParts(const QString& officeHome);
// The one sentence naming the missing parts and their packages.
QString officeLacksText(const std::vector<OfficePart>& missing);
// The sentence when the office's Python cannot start: the office ends at its first Python call.
extern const QString kOfficePythonBroken;

// A start refused, or an office that cannot run our scripts: no new office mends it while the program
// runs, so the programs say it once and start no office for it again.
class OfficeLacks : public Error {
public:
    explicit OfficeLacks(const QString& text) : Error(text, Retry::Lasting) {}
};

} // namespace quor::office
