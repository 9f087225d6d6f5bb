// Errors raised by the scheme parser. className() gives the kind name the
// editor document uses to decide which scheme name to drop.
#pragma once

#include <QString>
#include <stdexcept>

namespace vandrel::schemes {

class ELMDEditParserError : public std::runtime_error {
public:
    explicit ELMDEditParserError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    virtual const char *className() const { return "ELMDEditParserError"; }
    const QString &message() const { return message_; }

private:
    QString message_;
};

class ELMDSyntaxSchemeLoadError : public ELMDEditParserError {
public:
    using ELMDEditParserError::ELMDEditParserError;
    const char *className() const override { return "ELMDSyntaxSchemeLoadError"; }
};

class ELMDColorSchemeLoadError : public ELMDEditParserError {
public:
    using ELMDEditParserError::ELMDEditParserError;
    const char *className() const override { return "ELMDColorSchemeLoadError"; }
};

// Raised by a scheme loader (the editor document) when it has no scheme text
// by the asked name.
class ELMDEditDocumentError : public std::runtime_error {
public:
    explicit ELMDEditDocumentError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const char *className() const { return "ELMDEditDocumentError"; }
    const QString &message() const { return message_; }

private:
    QString message_;
};

} // namespace vandrel::schemes
