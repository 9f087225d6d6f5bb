/*
 * Sets up the interface settings at start: main window bounds taken from the screen, and the file
 * type filters for file dialogs. The constructor loads the user's filters from the registry,
 * merges the built-in ones, saves the result and then builds one filter string from the merged
 * list. That order matters, because the string must contain both the stored and the built-in
 * filters.
 */
#include "core/interfaceclass.h"

#include "core/volatileclass.h"
#include "foundation/QVRegistryExW.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Added in this order, each at the front, so that the last one ends first.
constexpr const char16_t *kBuiltInFilters[] = {
    u"XML Files (*.xml,*.xsd)",
    u"WML Files (*.wml)",
    u"Web Files (*.css;*.htm;*.html;*.php;*.php?;*.asp;*.xht;*.?html;*.shtm;*.asa;*.?spx;*.js;*.jsp;*.cfm;*.cfml;*.dwt;*.smi;*.smil;*.tpl;*.wml;*.appcache;*.json;*.htaccess)",
    u"VBScript Files (*.vb;*.vbs;*.bas)",
    u"Text Files (*.txt)",
    u"SMIL Files (*.smi;*.smil)",
    u"RealText Files (*.rt)",
    u"PHP/ASP/JSP/CFM Files (*.php;*.php?;*.asa;*.asp;*.?spx;*.jsp;*.cfm;*.cfml)",
    u"Perl Files (*.perl;*.pl;*.pls,*.plx;*.pm;*.cgi)",
    u"Pascal/Delphi Files (*.pas)",
    u"JavaScript Files (*.js)",
    u"HTML Files (*.htm;*.html;*.xht;*.?html;*.shtm;*.tpl)",
    u"Graphic Files (*.bmp;*.gif;*.jpg;*.jpeg;*.png)",
    u"CSS Files (*.css)",
    u"C/C++ Files (*.c;*.cpp;*.h;*.hpp)",
    u"All Files (*.*)",
};

} // namespace

// Width and height are judged separately by the full screen size, but computed from the work area.
// A 1920 by 1080 screen with a work area of 1920 by 1040 gives left 20, width 1880, top 20 and
// height 1000. On a smaller screen the passed values stay as they are.
void mainBoundsForScreen(int screenWidth, int screenHeight, int workWidth, int workHeight, int &left, int &top,
                         int &width, int &height)
{
    if (screenWidth > 1023) {
        left = 20;
        width = workWidth - 40;
    }
    if (screenHeight > 767) {
        top = 20;
        height = workHeight - 40;
    }
}

void mergeBuiltInFilters(StringArrayStoreW &filters)
{
    for (const char16_t *filter : kBuiltInFilters)
        filters.addStringEx2(filter, StringArrayStoreW::WideText, nullptr, 0x1B);
}

// Joins the entries as text and pattern pairs separated by "|": "CSS Files (*.css)" becomes "CSS
// Files (*.css)|*.css". An entry without an opening bracket, or not ending in a closing one, is
// left out.
void buildFileFilter(const StringArrayStoreW &filters, StrStoreW &filter, int &defaultIndex)
{
    filter.clear();
    defaultIndex = 1;
    int offered = 0;
    for (uint32_t i = 0; i < filters.extent(); ++i) {
        const StringArrayStoreObject *item = filters.at(i);
        if (!item)
            continue;
        const QString text = item->text.toQString();
        const qsizetype open = text.indexOf(QLatin1Char('('));
        if (open < 0)
            continue;
        QString patterns = text.mid(open + 1).trimmed();
        if (!patterns.endsWith(QLatin1Char(')')))
            continue;
        patterns.chop(1);
        if (offered > 0)
            filter.append(u"|");
        filter.append(item->text.text());
        filter.append(u"|");
        const StrStoreW patternText(patterns);
        filter.append(patternText.text());
        ++offered;
        // The index counts from 1 and covers only the entries offered, not their place in the
        // list, so skipped entries do not shift it. If several entries match, the last one wins;
        // with none it stays 1.
        if (text.contains(QLatin1String("Web Files"), Qt::CaseInsensitive))
            defaultIndex = offered;
    }
}

interfaceclass::interfaceclass(QVRegistryExW *registry, volatileclass *vol)
{
    // Screens are available only with a QGuiApplication. Under a plain QCoreApplication, or with
    // no instance, the cast gives null and the bounds keep their initial values.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = app->primaryScreen()) {
            const QRect all = screen->geometry();
            const QRect work = screen->availableGeometry();
            mainBoundsForScreen(all.width(), all.height(), work.width(), work.height(), MainFormLeft, MainFormTop,
                                MainFormWidth, MainFormHeight);
        }
    }
    if (registry) {
        registry->reset(false);
        registry->registry->setRootKey(HKEY_CURRENT_USER);
        fileFilters.loadFromRegistry(registry, HKEY_CURRENT_USER, kFileFiltersKey, -2, 0);
    }
    mergeBuiltInFilters(fileFilters);
    bool saved = false;
    if (registry) {
        registry->reset(false);
        registry->registry->setRootKey(HKEY_CURRENT_USER);
        saved = fileFilters.saveToRegistry(registry, HKEY_CURRENT_USER, kFileFiltersKey, -2, 0);
    }
    // saved is also false when registry is null, so in that case too vol is asked to quit.
    if (!saved && vol)
        vol->requestQuit();
    buildFileFilter(fileFilters, fileFilter, defaultFilterIndex);
    DragDropWindowTop = 20;
    DragDropWindowLeft = 20;
    QuickUpdateCheckDays = 7;
    EditorMaxLineLengthToParse = 2000;
    EditorPreciseScrollbarsMaxSize = 200000;
}
