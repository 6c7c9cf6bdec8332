#pragma once
// The bodies of the script fuzz targets, shared with tests/tst_script.cpp,
// which replays the seeds and findings. Any source must give messages or run
// within the limits; any page bytes must tokenize. A crash, hang or
// sanitizer report is a finding.
#include "ext/script/HTMLPars.h"
#include "ext/script/ScriptEngine.h"

#include <QByteArray>
#include <cstdint>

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

} // namespace fuzz
