#pragma once
// Every file and folder chooser of the windows goes through this service, as message boxes do: the
// default shows the real dialogs; tests install a ScriptedFileChooser so that no test waits on one.
#include <QList>
#include <QString>

#include <deque>

namespace quor {

struct FileRequest {
    enum Kind { Open, Save, Folder };
    Kind kind = Open;
    QString title;
    // The programs' filter form: "Word文件(*.doc;*.docx)|*.doc;*.docx|" (none for a folder).
    QString filter;
    QString start; // folder to start in; empty: the dialog's own choice
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen path; empty when the user cancelled.
    virtual QString choose(const FileRequest& request) = 0;

    // The service in use: the installed one, else the real dialogs.
    static FileChooser& current();
    // Installs a service; nullptr restores the real dialogs. Returns the service it replaced.
    static FileChooser* install(FileChooser* service);
};

// Asks the current service.
QString chooseFile(const FileRequest& request);

// For tests: answers requests from a queue (an empty string is a cancel) and records each request.
// A request with no answer left fails the test's expectations by returning "" and counting it.
class ScriptedFileChooser : public FileChooser {
public:
    explicit ScriptedFileChooser(std::initializer_list<QString> answers = {});
    ~ScriptedFileChooser() override;
    ScriptedFileChooser(const ScriptedFileChooser&) = delete;
    ScriptedFileChooser& operator=(const ScriptedFileChooser&) = delete;

    ScriptedFileChooser& answer(const QString& path);
    int pending() const { return int(m_answers.size()); }
    // Requests that found no answer queued.
    int unexpected() const { return m_unexpected; }
    const QList<FileRequest>& requests() const { return m_requests; }

    QString choose(const FileRequest& request) override;

private:
    std::deque<QString> m_answers;
    QList<FileRequest> m_requests;
    int m_unexpected = 0;
    FileChooser* m_previous = nullptr;
};

} // namespace quor
