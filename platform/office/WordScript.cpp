// Walking a document paragraph by paragraph over the pipe costs a round trip per call; a 20-page paper
// has hundreds of paragraphs. The walk therefore runs inside the office, as a Basic module that this
// file installs into the office's own library container, and comes back in one call.
#include "platform/office/OfficeApp.h"
#include "platform/office/OfficeScript_p.h"
#include "platform/office/WordLayout_p.h"

#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/io/XSequenceOutputStream.hpp>
#include <com/sun/star/script/XLibraryContainer.hpp>
#include <com/sun/star/script/provider/XScript.hpp>
#include <com/sun/star/script/provider/XScriptProvider.hpp>
#include <com/sun/star/script/provider/XScriptProviderFactory.hpp>
#include <typelib/typedescription.h>

#include <algorithm>
#include <map>
#include <exception>
#include <thread>

namespace quor::office::uno {

namespace {

using css::uno::Any;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

const char* const kLibrary = "QuorOffice";
const char* const kModule = "WordText";
const char* const kPaneModule = "Panes";
const char* const kCountModule = "Counts";
constexpr size_t kByteLanes = 4;

// Word paragraphs in document order: body and cell paragraphs, and one extra paragraph per table row end.
// Layout returns Array(text, meta): the Word-rule text, and per paragraph a record "<kind><table><story>;"
// with kind p (mark CR), e (last paragraph of the body), c (last paragraph of a cell: CR BEL) or
// r (end of a row: CR BEL), table "t" when a table stands between it and the paragraph before in its story.
// Paragraphs returns the paragraph objects for the wanted (ascending, 1-based) numbers.
// Errors never reach the office's message box (it would wait for a click): both return the error text
// in a result of another length.
const char* const kSource = R"BASIC(Option Explicit

Private sText As String
Private sMeta As String
Private nNext As Long
Private nCount As Long
Private aWant As Variant
Private aFound As Variant
Private nWant As Long
Private bCollect As Boolean

Function Layout(oDoc As Object) As Variant
    On Error GoTo Failed
    sText = "" : sMeta = "" : nNext = 0 : nCount = 0 : bCollect = False
    WalkText(oDoc.getText(), 0, False)
    Layout = Array(sText, sMeta)
    Exit Function
Failed:
    Layout = Array("", "", Error$)
End Function

Function Paragraphs(oDoc As Object, aWanted As Variant) As Variant
    On Error GoTo Failed
    sText = "" : sMeta = "" : nNext = 0 : nCount = 0 : bCollect = True
    aWant = aWanted : nWant = LBound(aWant)
    Dim aOut() As Variant
    ReDim aOut(UBound(aWant) - LBound(aWant))
    aFound = aOut
    WalkText(oDoc.getText(), 0, False)
    Paragraphs = aFound
    Exit Function
Failed:
    Paragraphs = Array(Error$)
End Function

Function SetTexts(oDoc As Object, aWanted As Variant, aTexts As Variant, sOnlyIf As String) As Variant
    On Error GoTo Failed
    Dim aPara As Variant, i As Long, n As Long
    aPara = Paragraphs(oDoc, aWanted)
    If UBound(aPara) - LBound(aPara) <> UBound(aWanted) - LBound(aWanted) Then
        SetTexts = Array(-1, aPara(LBound(aPara)))
        Exit Function
    End If
    n = 0
    ' The views catch up once, after the last change, instead of after each one.
    oDoc.lockControllers()
    For i = LBound(aPara) To UBound(aPara)
        If IsObject(aPara(i)) Then
            If Not IsNull(aPara(i)) Then
                If sOnlyIf = "" Or InStr(1, aPara(i).getString(), sOnlyIf, 0) > 0 Then
                    aPara(i).setString(aTexts(i - LBound(aPara) + LBound(aTexts)))
                    n = n + 1
                End If
            End If
        End If
    Next
    oDoc.unlockControllers()
    SetTexts = Array(n, "")
    Exit Function
Failed:
    If oDoc.hasControllersLocked() Then oDoc.unlockControllers()
    SetTexts = Array(-1, Error$)
End Function

Function SetTagged(oDoc As Object, sTag As String, aWanted As Variant, aTexts As Variant) As Variant
    On Error GoTo Failed
    Dim oDesc As Object, oFound As Object, oRange As Object, oCur As Object, oPrev As Object
    Dim i As Long, k As Long, n As Long, w As Long, bSame As Boolean
    Dim aCur() As Object, aText() As String
    oDesc = oDoc.createSearchDescriptor()
    oDesc.setSearchString(sTag)
    oDesc.SearchRegularExpression = False
    oDesc.SearchCaseSensitive = True
    oFound = oDoc.findAll(oDesc)
    ' The paragraphs first, all found before any changes: a change drops the finds inside it.
    ReDim aCur(UBound(aWanted) - LBound(aWanted))
    ReDim aText(UBound(aWanted) - LBound(aWanted))
    k = 0 : n = 0 : w = LBound(aWanted)
    For i = 0 To oFound.getCount() - 1
        If w > UBound(aWanted) Then Exit For
        oRange = oFound.getByIndex(i)
        oCur = oRange.getText().createTextCursorByRange(oRange.getStart())
        oCur.gotoStartOfParagraph(False)
        bSame = False
        If Not IsNull(oPrev) Then
            If EqualUnoObjects(oPrev.getText(), oCur.getText()) Then
                bSame = (oCur.getText().compareRegionStarts(oPrev, oCur) = 0)
            End If
        End If
        If Not bSame Then
            k = k + 1
            oPrev = oCur
            If aWanted(w) = k Then
                aCur(n) = oCur.getText().createTextCursorByRange(oCur.getStart())
                aText(n) = aTexts(w - LBound(aWanted) + LBound(aTexts))
                n = n + 1
                w = w + 1
            End If
        End If
    Next
    oDoc.lockControllers()
    For i = 0 To n - 1
        aCur(i).gotoEndOfParagraph(True)
        aCur(i).setString(aText(i))
    Next
    oDoc.unlockControllers()
    SetTagged = Array(n, "")
    Exit Function
Failed:
    If oDoc.hasControllersLocked() Then oDoc.unlockControllers()
    SetTagged = Array(-1, Error$)
End Function

' The office's one way to put a paragraph in front of a table that opens its text. The paragraph object
' goes before the call returns: one that lived on would read as empty once text is put in.
Function ParagraphBefore(oDoc As Object, oTable As Object) As Variant
    On Error GoTo Failed
    Dim oPara As Object
    oPara = oDoc.createInstance("com.sun.star.text.Paragraph")
    oDoc.getText().insertTextContentBefore(oPara, oTable)
    oPara = Nothing
    ParagraphBefore = Array(1, "")
    Exit Function
Failed:
    ParagraphBefore = Array(-1, Error$)
End Function

' Each part Array(oTarget, oFrom, oTo, nToLen, bText): the target is emptied, the source's text from the
' start of oFrom to the start of oTo (nToLen < 0) or to its character nToLen is pasted in front of the
' target's own empty paragraph, and the target is written as Word 97 into a stream. Returns per part the
' stream and the target's text as Layout reads it (empty unless bText). The source's selection comes back
' once, after the last part.
Function CopyOut(oSrc As Object, aParts As Variant) As Variant
    On Error GoTo Failed
    Dim i As Long, k As Long, aPart As Variant, oSel As Object, oEnd As Object, oCtl As Object
    Dim vPrev As Variant, oData As Object, oTarget As Object, oBody As Object, oAt As Object
    Dim oOut As Object, aRead As Variant
    Dim aProps(1) As New com.sun.star.beans.PropertyValue
    Dim aOut() As Variant
    ReDim aOut(2 * (UBound(aParts) - LBound(aParts)) + 1)
    oCtl = oSrc.getCurrentController()
    vPrev = oCtl.getSelection()
    k = 0
    For i = LBound(aParts) To UBound(aParts)
        aPart = aParts(i)
        oTarget = aPart(0)
        oSel = aPart(1).getText().createTextCursorByRange(aPart(1).getStart())
        oEnd = aPart(2).getText().createTextCursorByRange(aPart(2).getStart())
        If aPart(3) > 0 Then oEnd.goRight(aPart(3), False)
        oSel.gotoRange(oEnd.getStart(), True)
        oCtl.select(oSel)
        oData = oCtl.getTransferable()
        oBody = oTarget.getText()
        oBody.setString("")
        oAt = oBody.createTextCursorByRange(oBody.getStart())
        oBody.insertControlCharacter(oAt, com.sun.star.text.ControlCharacter.PARAGRAPH_BREAK, False)
        oAt.goLeft(1, False)
        oTarget.getCurrentController().select(oAt)
        oTarget.getCurrentController().insertTransferable(oData)
        oOut = createUnoService("com.sun.star.io.SequenceOutputStream")
        aProps(0).Name = "FilterName" : aProps(0).Value = "MS Word 97"
        aProps(1).Name = "OutputStream" : aProps(1).Value = oOut
        oTarget.storeToURL("private:stream", aProps())
        aOut(k) = oOut
        aOut(k + 1) = ""
        If aPart(4) Then
            aRead = Layout(oTarget)
            If UBound(aRead) > 1 Then
                CopyOut = Array(aRead(2))
                Exit Function
            End If
            aOut(k + 1) = aRead(0)
        End If
        k = k + 2
    Next
    On Error Resume Next
    oCtl.select(vPrev)
    On Error GoTo 0
    CopyOut = aOut
    Exit Function
Failed:
    CopyOut = Array(Error$)
End Function

Private Sub Found(oPara As Variant)
    nCount = nCount + 1
    If bCollect Then
        Do While nWant <= UBound(aWant)
            If aWant(nWant) <> nCount Then Exit Do
            aFound(nWant - LBound(aWant)) = oPara
            nWant = nWant + 1
        Loop
    End If
End Sub

Private Sub WalkText(oText As Object, ByVal nStory As Long, ByVal bCell As Boolean)
    Dim oEnum As Object, oEl As Object, bAfter As Boolean, nLast As Long, bLastPara As Boolean
    oEnum = oText.createEnumeration()
    bAfter = False : nLast = -1 : bLastPara = False
    Do While oEnum.hasMoreElements()
        If bCollect Then
            If nWant > UBound(aWant) Then Exit Sub
        End If
        oEl = oEnum.nextElement()
        If oEl.supportsService("com.sun.star.text.Paragraph") Then
            If Not bCollect Then
                sText = sText & Replace(oEl.getString(), Chr(10), Chr(11)) & Chr(13)
                nLast = Len(sMeta)
                sMeta = sMeta & "p" & IIf(bAfter, "t", "-") & nStory & ";"
            End If
            Found(oEl)
            bAfter = False : bLastPara = True
        ElseIf oEl.supportsService("com.sun.star.text.TextTable") Then
            WalkTable(oEl)
            bAfter = True : bLastPara = False
        End If
    Loop
    If Not bCollect And bLastPara Then
        If bCell Then
            sText = sText & Chr(7)
            sMeta = Left(sMeta, nLast) & "c" & Mid(sMeta, nLast + 2)
        Else
            sMeta = Left(sMeta, nLast) & "e" & Mid(sMeta, nLast + 2)
        End If
    End If
End Sub

Private Sub WalkTable(oTable As Object)
    Dim aNames As Variant, i As Long, sRow As String, sCur As String
    aNames = oTable.getCellNames()
    sCur = ""
    For i = LBound(aNames) To UBound(aNames)
        sRow = RowOf(aNames(i))
        If sCur <> "" And sRow <> sCur Then RowEnd()
        sCur = sRow
        nNext = nNext + 1
        WalkText(oTable.getCellByName(aNames(i)), nNext, True)
    Next
    If sCur <> "" Then RowEnd()
End Sub

Private Sub RowEnd()
    If Not bCollect Then
        sText = sText & Chr(13) & Chr(7)
        sMeta = sMeta & "r-0;"
    End If
    Found(Empty)
End Sub

Private Function RowOf(sName As String) As String
    Dim i As Long, c As String, r As String
    r = ""
    For i = 1 To Len(sName)
        c = Mid(sName, i, 1)
        If c >= "0" And c <= "9" Then
            r = r & c
        ElseIf r <> "" Then
            Exit For
        End If
    Next
    RowOf = r
End Function
)BASIC";

struct Scripts {
    quint64 generation = 0;
    Reference<css::script::provider::XScriptProvider> provider;
    std::map<QString, Reference<css::script::provider::XScript>> byName; // "Module.Function"
    Reference<css::script::provider::XScript> layout;
    Reference<css::script::provider::XScript> paragraphs;
    Reference<css::script::provider::XScript> setTexts;
    Reference<css::script::provider::XScript> setTagged;
    Reference<css::script::provider::XScript> paragraphBefore;
    Reference<css::script::provider::XScript> copyOut;
};

Scripts& scripts()
{
    static Scripts s;
    OfficeApp& app = OfficeApp::instance();
    if (s.generation == app.generation() && s.layout.is())
        return s; // a dead office fails the call itself; its documents are refused before this
    app.ensureRunning();
    // The module is written anew for each office: a profile from an older program gets the current code.
    Reference<css::script::XLibraryContainer> libs =
        create<css::script::XLibraryContainer>("com.sun.star.script.ApplicationScriptLibraryContainer");
    const OUString lib = OUString::createFromAscii(kLibrary);
    const OUString module = OUString::createFromAscii(kModule);
    if (!libs->hasByName(lib))
        libs->createLibrary(lib);
    libs->loadLibrary(lib);
    Reference<css::container::XNameContainer> modules(libs->getByName(lib), UNO_QUERY_THROW);
    const std::pair<const char*, QString> sources[] = {
        {kModule, QString::fromUtf8(kSource)},
        {kPaneModule, paneScriptSource()},
        {kCountModule, countScriptSource()},
    };
    for (const auto& [name, text] : sources) {
        const OUString m = OUString::createFromAscii(name);
        const Any source(toOUString(text));
        if (modules->hasByName(m))
            modules->replaceByName(m, source);
        else
            modules->insertByName(m, source);
    }

    Reference<css::script::provider::XScriptProviderFactory> factory(
        context()->getValueByName("/singletons/com.sun.star.script.provider.theMasterScriptProviderFactory"),
        UNO_QUERY_THROW);
    Reference<css::script::provider::XScriptProvider> provider(factory->createScriptProvider(Any(OUString())),
                                                                UNO_QUERY_THROW);
    auto uri = [&](const char* fn) {
        return "vnd.sun.star.script:" + lib + "." + module + "." + OUString::createFromAscii(fn) +
               "?language=Basic&location=application";
    };
    s.layout = provider->getScript(uri("Layout"));
    s.paragraphs = provider->getScript(uri("Paragraphs"));
    s.setTexts = provider->getScript(uri("SetTexts"));
    s.setTagged = provider->getScript(uri("SetTagged"));
    s.paragraphBefore = provider->getScript(uri("ParagraphBefore"));
    s.copyOut = provider->getScript(uri("CopyOut"));
    s.provider = provider;
    s.byName.clear();
    s.generation = app.generation();
    return s;
}

Any invoke(const Reference<css::script::provider::XScript>& script, const Sequence<Any>& args)
{
    Sequence<sal_Int16> outIndex;
    Sequence<Any> outArgs;
    return script->invoke(args, outIndex, outArgs);
}

bool isInterfaceSequence(const Any& r)
{
    if (r.getValueTypeClass() != css::uno::TypeClass_SEQUENCE)
        return false;
    typelib_TypeDescription* td = nullptr;
    TYPELIB_DANGER_GET(&td, r.getValueTypeRef());
    const bool yes = td && reinterpret_cast<typelib_IndirectTypeDescription*>(td)->pType->eTypeClass ==
                               typelib_TypeClass_INTERFACE;
    TYPELIB_DANGER_RELEASE(td);
    return yes;
}

// Basic hands an array back typed by its elements: strings, objects or mixed.
Sequence<Any> elements(const Any& r)
{
    Sequence<Any> out;
    if (r >>= out)
        return out;
    Sequence<OUString> strings;
    if (r >>= strings) {
        out.realloc(strings.getLength());
        for (sal_Int32 i = 0; i < strings.getLength(); ++i)
            out.getArray()[i] <<= strings[i];
        return out;
    }
    if (isInterfaceSequence(r)) {
        // A sequence of some interface: every interface sequence holds plain references.
        const auto& objects = *static_cast<const Sequence<Reference<css::uno::XInterface>>*>(r.getValue());
        out.realloc(objects.getLength());
        for (sal_Int32 i = 0; i < objects.getLength(); ++i)
            out.getArray()[i] <<= objects[i];
        return out;
    }
    throw Error(QStringLiteral("办公软件的脚本返回了意外的类型：") + toQString(r.getValueTypeName()));
}

// The paragraph numbers a script takes.
Sequence<sal_Int32> indexSequence(const std::vector<int>& wanted)
{
    Sequence<sal_Int32> w(sal_Int32(wanted.size()));
    for (size_t i = 0; i < wanted.size(); ++i)
        w.getArray()[i] = wanted[i];
    return w;
}

// The first n texts, one for each wanted paragraph.
Sequence<OUString> textSequence(const QStringList& texts, size_t n)
{
    Sequence<OUString> t(static_cast<sal_Int32>(n));
    for (size_t i = 0; i < n; ++i)
        t.getArray()[i] = toOUString(texts[qsizetype(i)]);
    return t;
}

// A changing script answers (count, failure): the count of paragraphs it set or made.
int setCount(const Sequence<Any>& r, const QString& failed = QStringLiteral("办公软件设置段落文本失败："))
{
    return scriptCount(r, failed);
}

} // namespace

int scriptCount(const Sequence<Any>& r, const QString& failed)
{
    sal_Int32 n = -1;
    OUString failure;
    if (r.getLength() < 2 || !(r[0] >>= n) || n < 0) {
        if (r.getLength() > 1)
            r[1] >>= failure;
        throw Error(failed + toQString(failure));
    }
    return int(n);
}

Sequence<Any> runScript(const char* module, const char* function, const Sequence<Any>& args)
{
    Scripts& s = scripts();
    const QString name = QString::fromLatin1(module) + QLatin1Char('.') + QString::fromLatin1(function);
    Reference<css::script::provider::XScript>& script = s.byName[name];
    if (!script.is())
        script = s.provider->getScript("vnd.sun.star.script:" + OUString::createFromAscii(kLibrary) + "." +
                                       toOUString(name) + "?language=Basic&location=application");
    return elements(invoke(script, args));
}

void readLayout(const Reference<css::text::XTextDocument>& doc, QString& text, QString& meta)
{
    const Any args[] = {Any(doc)};
    const Any r = invoke(scripts().layout, Sequence<Any>(args, 1));
    const Sequence<Any> parts = elements(r);
    OUString t, m;
    if (parts.getLength() < 2 || !(parts[0] >>= t) || !(parts[1] >>= m))
        throw Error(QStringLiteral("办公软件读取文本没有结果"));
    OUString failure;
    if (parts.getLength() > 2 && (parts[2] >>= failure))
        throw Error(QStringLiteral("办公软件读取文本失败：") + toQString(failure));
    text = toQString(t);
    meta = toQString(m);
}

std::vector<Reference<css::text::XTextRange>> readParagraphs(const Reference<css::text::XTextDocument>& doc,
                                                             const std::vector<int>& wanted)
{
    const Any args[] = {Any(doc), Any(indexSequence(wanted))};
    const Any r = invoke(scripts().paragraphs, Sequence<Any>(args, 2));
    const Sequence<Any> found = elements(r);
    if (size_t(found.getLength()) != wanted.size()) {
        OUString failure;
        if (found.getLength() == 1 && (found[0] >>= failure))
            throw Error(QStringLiteral("办公软件读取段落失败：") + toQString(failure));
        throw Error(QStringLiteral("办公软件读取段落没有结果"));
    }
    std::vector<Reference<css::text::XTextRange>> out;
    out.reserve(wanted.size());
    for (const Any& a : found)
        out.emplace_back(a, css::uno::UNO_QUERY);
    return out;
}

int setParagraphTexts(const Reference<css::text::XTextDocument>& doc, const std::vector<int>& wanted,
                      const QStringList& texts, const QString& onlyIf)
{
    if (wanted.empty())
        return 0;
    const Any args[] = {Any(doc), Any(indexSequence(wanted)), Any(textSequence(texts, wanted.size())),
                        Any(toOUString(onlyIf))};
    return setCount(elements(invoke(scripts().setTexts, Sequence<Any>(args, 4))));
}

int setTaggedParagraphTexts(const Reference<css::text::XTextDocument>& doc, const QString& tag,
                            const std::vector<int>& wanted, const QStringList& texts)
{
    if (wanted.empty())
        return 0;
    const Any args[] = {Any(doc), Any(toOUString(tag)), Any(indexSequence(wanted)),
                        Any(textSequence(texts, wanted.size()))};
    return setCount(elements(invoke(scripts().setTagged, Sequence<Any>(args, 4))));
}

void insertParagraphBefore(const Reference<css::text::XTextDocument>& doc,
                           const Reference<css::text::XTextContent>& table)
{
    const Any args[] = {Any(doc), Any(table)};
    setCount(elements(invoke(scripts().paragraphBefore, Sequence<Any>(args, 2))),
             QStringLiteral("办公软件在表格前插入段落失败："));
}

} // namespace quor::office::uno

namespace quor::office::uno {

std::vector<CopiedOut> copyOut(const Reference<css::text::XTextDocument>& source, const std::vector<CopyPart>& parts)
{
    Sequence<Any> seq(sal_Int32(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i) {
        const CopyPart& p = parts[i];
        const Any part[] = {Any(p.target), Any(p.from), Any(p.to), Any(sal_Int32(p.toLength)), Any(p.text)};
        seq.getArray()[i] <<= Sequence<Any>(part, 5);
    }
    const Any args[] = {Any(source), Any(seq)};
    const Sequence<Any> r = elements(invoke(scripts().copyOut, Sequence<Any>(args, 2)));
    if (size_t(r.getLength()) != 2 * parts.size()) {
        OUString failure;
        if (r.getLength() == 1)
            r[0] >>= failure;
        throw Error(QStringLiteral("办公软件复制段落失败：") + toQString(failure));
    }
    const size_t n = parts.size();
    std::vector<CopiedOut> out(n);
    std::vector<Reference<css::io::XSequenceOutputStream>> streams(n);
    for (size_t i = 0; i < n; ++i) {
        streams[i].set(r[sal_Int32(2 * i)], css::uno::UNO_QUERY_THROW);
        OUString text;
        r[sal_Int32(2 * i + 1)] >>= text;
        out[i].text = toQString(text);
    }
    // Each stream's bytes take a round trip of their own: a few are under way at once.
    const size_t lanes = std::min<size_t>(kByteLanes, n);
    std::vector<std::exception_ptr> failed(lanes);
    const auto fetch = [&](size_t lane) {
        try {
            for (size_t i = lane; i < n; i += lanes) {
                const Sequence<sal_Int8> b = streams[i]->getWrittenBytes();
                out[i].word97 = QByteArray(reinterpret_cast<const char*>(b.getConstArray()), b.getLength());
            }
        } catch (...) {
            failed[lane] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (size_t lane = 1; lane < lanes; ++lane)
        threads.emplace_back(fetch, lane);
    fetch(0);
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& e : failed)
        if (e)
            std::rethrow_exception(e);
    return out;
}

} // namespace quor::office::uno
