#pragma once
// The exception classes of the core. Messages are the texts the user sees.
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that does not convert to a number, date or time.
class EConvertError : public Exception {
    using Exception::Exception;
};
// An index or count outside a list.
class EListError : public Exception {
    using Exception::Exception;
};
class EOutOfMemory : public Exception {
    using Exception::Exception;
};
// What the system said when a file operation failed: the message, the file
// and the system's error number (0 when unknown), so the prompts can word it
// for the user.
struct TFileFailure {
    QString Text;
    QString FileName;
    int SystemError = 0;
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
    EStreamError(const TFileFailure& failure)
        : Exception(failure.Text), m_fileName(failure.FileName),
          m_systemError(failure.SystemError) {}
    // The file the error is about, empty when it is about none.
    const QString& FileName() const { return m_fileName; }
    int SystemError() const { return m_systemError; }

private:
    QString m_fileName;
    int m_systemError = 0;
};
class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
    using EStreamError::EStreamError;
};
