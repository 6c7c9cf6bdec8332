#pragma once
// The bodies of the script fuzz targets, shared with tests/tst_script.cpp,
// which replays the seeds and findings. Any source must give messages or run
// within the limits; any page bytes must tokenize; the host's text routines
// keep their promises and, called from a script, stay inside its limits. A
// crash, hang, broken promise or sanitizer report is a finding.
#include "base/Win1251.h"
#include "ext/script/HTMLPars.h"
#include "ext/script/HostText.h"
#include "ext/script/MyCompiler.h"
#include "ext/script/ScriptEngine.h"

#include <QByteArray>
#include <QList>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline int Script(const uint8_t* data, size_t size) {
    kscript::TScriptEngine e;
    e.InstructionLimit = 200000;
    e.MemoryLimit = 16u << 20;
    e.CallDepthLimit = 2000;
    e.OnCompile = [&e] {
        e.AddFunction("procedure Writeln(s: string)", [](kscript::TScriptCall& c) { c.Str(0); });
        e.AddFunction("function GetPage(URL: string): TStringList", [](kscript::TScriptCall& c) {
            auto l = std::make_unique<kscript::TScriptStringList>();
            l->Lines << c.Str(0);
            c.ReturnObject(std::move(l));
        });
    };
    e.Script = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    if (e.Compile()) {
        e.Listing();
        e.Execute();
    }
    return 0;
}

inline int HtmlPars(const uint8_t* data, size_t size) {
    THTMLParser p;
    p.Lines = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
    p.Execute();
    for (qsizetype i = 0; i < p.Count(); ++i) {
        if (p.IsTag(i))
            p.Tag(i);
        else
            p.Text(i);
    }
    return 0;
}

[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

// The input is S, Old and New, split at NUL bytes.
inline int HostText(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    const QByteArray s = parts.value(0), oldText = parts.value(1), newText = parts.value(2);

    // Decoding only shortens: every name is longer than its replacement.
    const QByteArray decoded = HostText::HTMLDecode(s);
    if (decoded.size() > s.size() || (!s.contains('&') && decoded != s))
        Broken("HTMLDecode grew the text or changed one without entities");

    // The size told before building is the size built, and a refusal
    // builds nothing; case aside, the result is a plain replace.
    struct Refused {};
    constexpr qint64 kRoom = 256 << 10;
    qint64 told = -1;
    try {
        const QByteArray replaced = HostText::StringReplace(s, oldText, newText, [&](qint64 bytes) {
            told = bytes;
            if (bytes > kRoom)
                throw Refused{};
        });
        if (told >= 0 && replaced.size() != told)
            Broken("StringReplace built another size than it told");
        if (told < 0 && replaced != s)
            Broken("StringReplace changed a text without telling its size");
        if (!oldText.isEmpty() &&
            Win1251::UpCase(replaced) !=
                Win1251::UpCase(s).replace(Win1251::UpCase(oldText), Win1251::UpCase(newText)))
            Broken("StringReplace differs from a replace without regard to case");
    } catch (const Refused&) {
    }

    // The address form decodes back to the text.
    const QByteArray url = HostText::CodingURL(s);
    for (const char c : url)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '%')
            Broken("CodingURL left a byte that needs encoding");
    if (QByteArray::fromPercentEncoding(QByteArray(url).replace('+', ' ')) != s)
        Broken("CodingURL does not decode to its input");

    // From a script under small limits: the run ends well or out of memory
    // or instructions, whatever the texts make the results grow to.
    static TCompiler compiler;
    static bool compiled = false;
    if (!compiled) {
        // Small limits keep a run short: every routine goes over the texts.
        compiler.CodeExec.InstructionLimit = 100000;
        compiler.CodeExec.MemoryLimit = 64u << 10;
        compiler.CodeExec.Script =
            "var Kept: array of string; S, O, N: string; i: Integer;\n"
            "begin\n"
            "  S := GetField(fieldSource); O := GetField(fieldMedia); N := GetField(fieldDate);\n"
            "  SetLength(Kept, 64);\n"
            "  for i := 0 to 63 do begin\n"
            "    S := StringReplace(S + S, O, N); Kept[i] := S;\n"
            "    HTMLDecode(Kept[i]); Kept[i] := Kept[i] + CodingURL(O);\n"
            "    SetField(fieldDate, N + Kept[i]); N := GetField(fieldDate)\n"
            "  end\n"
            "end.";
        compiled = compiler.CodeExec.Compile();
        if (!compiled)
            Broken("the host text script does not compile");
    }
    FieldValues[4] = Win1251::Decode(s);
    FieldValues[2] = Win1251::Decode(oldText);
    FieldValues[5] = Win1251::Decode(newText);
    if (!compiler.CodeExec.Execute()) {
        const int code = compiler.CodeExec.LastError().Code;
        if (code != kscript::erOutOfMemory && code != kscript::erStepLimit)
            Broken("a host text routine ended a script with an unexpected error");
    }
    return 0;
}

} // namespace fuzz
