#pragma once
// quorshow's document procedures over the store: opening with the password prompts, the settings
// record and strings, the editor's list, and the question documents between the office and the file.
// The store throws quor::Error with the user's texts; these procedures show them.
#include "projection/store/Document.h"
#include "projection/store/SettingsRecord.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace quor::office {
class WordDoc;
}
namespace quor::ui {
class FlexGrid;
}

namespace quor::show {

// The open document (null before the first successful opening) and its settings record.
inline std::unique_ptr<qvty::Document> DocCn;
inline qvty::SettingsRecord QVSet;

inline const QString kOpenPwdRefused = QStringLiteral("输入打开密码错误！");
inline const QString kEditPwdRefused = QStringLiteral("输入修改密码错误，以只读方式打开！");
inline const QString kUserListRefused = QStringLiteral("此文档要求使用用户名单，不能播放！");
// Shown in place of a question or answer whose stored Word bytes are damaged: those never reach the
// office, which may crash on them.
inline const QString kDamagedQuestion = QStringLiteral("题目内容已损坏");

// Asks for a password in a modal prompt and returns whether the typed text matched hash; tests replace
// it. Default: FormPWDOpen or FormPWDEdit, shown modal.
enum class PwdPrompt { Open, Edit };
inline std::function<bool(PwdPrompt, const QString& docPath, const QByteArray& hash)> AskPassword;
bool ShowPasswordPrompt(PwdPrompt which, const QString& docPath, const QByteArray& hash);

// Opens path for the editor and the player: read-only first, the settings record read, the open and
// then the edit password asked where set; then writable unless the edit password was refused or the
// file is write-protected (the document stays read-only, DocReadOnly, and the reason is shown). Shows every refusal and failure and returns false then;
// only a successful opening replaces DocPath, DocCn and QVSet.
bool OpenDB(const QString& path);

// QVSet = the open document's settings record (the cleared record when it has none).
void ReadQVSet();
// DBSetStr = the open document's SETBin read as a string block (empty strings when there is none).
void ReadDBSet();
// PlayAllowed from DBSetStr: false when the document asks for a user list.
bool UserListTest();
// OpenDB, ReadDBSet and the user-list test; shows kUserListRefused when the document is not to be played.
bool OpenForPlay(const QString& path);

// Fills the editor's grid (columns 序号, 章, 节, 知识点, 题目文本, ID) with the open document's questions
// and sets TiMuCount.
void ReadDBEdit(ui::FlexGrid& grid);

// Writes the document held in which of row id to a new temporary ".doc" (path handed back); returns
// false, making no file, when the column is empty.
bool GetDoc(qint64 id, qvty::Blob which, QString& path);

// The bytes of doc as a Word 97 file and, in text, its whole text. The office keeps no file open.
QByteArray SaveDoc(office::WordDoc& doc, QString& text);

} // namespace quor::show
