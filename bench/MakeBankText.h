#pragma once
// Varied questions for large generated banks: junior-middle-school maths, with chapters, knowledge
// points, source papers and question/answer texts of realistic length in the markup of DemoQuestions.h.
#include <QString>
#include <QStringList>

#include <random>
#include <vector>

namespace quor::makebank {

struct Chapter {
    QString name;              // "第三章 一元一次方程"
    QStringList sections;      // "3.1 一元一次方程的基本概念", ...
    QStringList points;        // one knowledge point per section
    QString grade;             // 七年级, 八年级, 九年级
};

struct Edition {
    QString name;
    std::vector<Chapter> chapters;
};

struct SourcePaper {
    QString title;
    QString examType;
    QString year;
    QString region;
    QString grade;
};

// The editions with their chapters and sections, the same on every run.
std::vector<Edition> Editions();
// count source papers, made from gen.
std::vector<SourcePaper> SourcePapers(int count, std::mt19937& gen);

struct GeneratedQuestion {
    QString type;      // a value of the 题型 list
    QString question;  // markup
    QString answer;    // markup
};

// A question of the chapter's knowledge point, of a type chosen by weight. Now and then a
// superscript or a table appears, as in real papers.
GeneratedQuestion GenerateQuestion(const Chapter& chapter, int section, std::mt19937& gen);

} // namespace quor::makebank
