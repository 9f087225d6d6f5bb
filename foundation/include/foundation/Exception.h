// The program's exception classes.
//
// Every exception the program raises itself derives from Exception. The class
// name is part of the text a user sees ("<id>: <ClassName>: <message>"), so
// className() returns the fixed name of the class, never a compiler's
// mangled type name.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::u16string message);
    Exception(const char16_t *message);
    ~Exception() override;

    // The class name shown in error texts: "Exception" here, the derived
    // class's own name in each derived class.
    virtual const char16_t *className() const;

    const std::u16string &message() const { return message_; }

    // The message as UTF-8, for logs and test output.
    const char *what() const noexcept override;

private:
    std::u16string message_;
    std::string utf8_;
};

// A failed allocation. The message names the failing operation, for example
// "StrStoreW::append()".
class EOutOfMemoryError : public Exception {
public:
    using Exception::Exception;
    const char16_t *className() const override;
};
