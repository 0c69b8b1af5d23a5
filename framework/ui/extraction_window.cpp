/*
 * Runs the modal dialog in which the user picks a target file, its format and, where offered, the
 * kind of information to extract. The two static functions build a form, fill its information
 * group, run it and copy the choices out. Inside the form, Browse asks chooser_ for a path and
 * enables the extract button, a change of format clears that path again, and Extract stores it and
 * accepts. The information group is tied to its meaning by caption: the text of the checked button
 * is looked up in one constant table.
 */
#include "framework/ui/extraction_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <array>

#include "framework/message_dialog.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"

namespace qor {

namespace {

// One kind of information: the flag a caller offers it with, the code handed back for it, and its
// texts. The caption is also the lookup key of itemByCaption, so captions must stay different from
// each other.
struct InformationItem {
    int flag;
    unsigned char information;
    const char* caption;
    const char* saveTitle;
};

// The information a window may offer, in the order the group lists them.
const std::array<InformationItem, 3>& informationItems() {
    static const std::array<InformationItem, 3> items{{
        {eiGeneral, 0, "Informations générales",
         "Enregistrement du fichier d'extraction avec les informations générales"},
        {eiArticles, 1, "Informations sur les articles",
         "Enregistrement du fichier d'extraction avec les informations sur les articles"},
        {eiMarkets, 2, "Informations sur les marchés",
         "Enregistrement du fichier d'extraction avec les informations sur les marchés"},
    }};
    return items;
}

// Exact comparison with the table's captions; null for any other text, including the empty one
// given when no button is checked.
const InformationItem* itemByCaption(const QString& caption) {
    for (const InformationItem& item : informationItems())
        if (caption == QString::fromUtf8(item.caption)) return &item;
    return nullptr;
}

QString captionOf(int flag) {
    for (const InformationItem& item : informationItems())
        if (item.flag == flag) return QString::fromUtf8(item.caption);
    return {};
}

// Keeps setting and restoring the override cursor paired, whichever way the scope is left.
class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The default chooser. It turns the empty text of a cancelled dialog into nullopt, the form Browse
// expects.
std::optional<QString> askSaveFile(QWidget* parent, const ExtractionSaveRequest& request) {
    // Save mode asks before replacing an existing file and only accepts a folder that exists.
    const QString proposed = request.directory.isEmpty() ? request.fileName
                                                         : QDir(request.directory).filePath(request.fileName);
    const QString chosen =
        ChoisirFichierEnregistrement(parent, request.title, proposed, request.filter, request.defaultSuffix);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

// Radio buttons in two columns, filled column by column.
void placeInColumns(QGridLayout* grid, const QList<QRadioButton*>& buttons) {
    // Rounded up so that the first column takes the odd button: 3 buttons give 2 per column, with
    // the third at row 0 of column 1. For an empty list this is 0, but the loop that divides by it
    // does not run.
    const int perColumn = (static_cast<int>(buttons.size()) + 1) / 2;
    for (int i = 0; i < buttons.size(); ++i) grid->addWidget(buttons[i], i % perColumn, i / perColumn);
}

}  // namespace

QString ExtractionFileName(const QString& chosen, bool xmlFormat) {
    const QString wanted = xmlFormat ? QStringLiteral("xml") : QStringLiteral("dbf");
    // Only the last path component is examined, so a dot in a folder name does not count:
    // "/a.xml/b" in XML becomes "/a.xml/b.xml".
    const QString name = QFileInfo(chosen).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The test on dot matters for a name without one: lastIndexOf gives -1, mid(0) is the whole
    // name, and a file called just "xml" would pass as having the extension.
    const bool hasIt = dot >= 0 && name.mid(dot + 1).compare(wanted, Qt::CaseInsensitive) == 0;
    return hasIt ? chosen : chosen + QLatin1Char('.') + wanted;
}

TfrmExtractions::TfrmExtractions(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    auto* layout = new QVBoxLayout(this);
    // Keeps the dialog at its layout's size hint, so it shrinks or grows when the options panel is
    // hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    options_ = new QFrame(this);
    options_->setObjectName(QStringLiteral("PnOptions"));
    auto* optionsLayout = new QVBoxLayout(options_);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    infoGroup_ = new QGroupBox(options_);
    infoGroup_->setObjectName(QStringLiteral("rgInfo"));
    new QGridLayout(infoGroup_);
    infoChoice_ = new QButtonGroup(this);
    optionsLayout->addWidget(infoGroup_);
    options_->hide();
    layout->addWidget(options_);

    auto* formatPanel = new QFrame(this);
    formatPanel->setObjectName(QStringLiteral("PnFormat"));
    auto* formatLayout = new QVBoxLayout(formatPanel);
    formatLayout->setContentsMargins(0, 0, 0, 0);
    auto* formatGroup = new QGroupBox(QStringLiteral("Format de l'extraction"), formatPanel);
    auto* formatGrid = new QGridLayout(formatGroup);
    formatChoice_ = new QButtonGroup(this);
    // The list order must match kFormatDbf and kFormatXml, which serve both as positions here and
    // as button ids in the group.
    formatButtons_ = {new QRadioButton(QStringLiteral("DBF"), formatGroup),
                      new QRadioButton(QStringLiteral("XML"), formatGroup)};
    formatChoice_->addButton(formatButtons_[kFormatDbf], kFormatDbf);
    formatChoice_->addButton(formatButtons_[kFormatXml], kFormatXml);
    placeInColumns(formatGrid, formatButtons_);
    // Checked before idToggled is connected below, so FormatChanged does not run during
    // construction.
    formatButtons_[kFormatDbf]->setChecked(true);
    formatLayout->addWidget(formatGroup);
    layout->addWidget(formatPanel);

    auto* fileGroup = new QGroupBox(QStringLiteral("Emplacement et nom du fichier extrait"), this);
    auto* fileLayout = new QHBoxLayout(fileGroup);
    source_ = new QLineEdit(fileGroup);
    source_->setObjectName(QStringLiteral("edSource"));
    // The user cannot type a path; it arrives through Browse, which also enables the extract
    // button.
    source_->setEnabled(false);
    source_->setMinimumWidth(320);
    browse_ = new QPushButton(QStringLiteral("&Parcourir"), fileGroup);
    browse_->setObjectName(QStringLiteral("btParcourir"));
    fileLayout->addWidget(source_, 1);
    fileLayout->addWidget(browse_);
    layout->addWidget(fileGroup);

    auto* buttons = new QHBoxLayout;
    extract_ = new QPushButton(QStringLiteral("Extraire"), this);
    extract_->setObjectName(QStringLiteral("btExtraire"));
    extract_->setDefault(true);
    extract_->setEnabled(false);
    close_ = BoutonGere<TBoutonAnnuler>(this);
    close_->setObjectName(QStringLiteral("btClose"));
    helpButton_ = BoutonGere<TBoutonAide>(this);
    helpButton_->setObjectName(QStringLiteral("btAide"));
    buttons->addStretch(1);
    buttons->addWidget(extract_);
    buttons->addWidget(close_);
    buttons->addWidget(helpButton_);
    layout->addLayout(buttons);

    SetFileChooser({});
    connect(browse_, &QPushButton::clicked, this, guarded([this] { Browse(); }));
    connect(extract_, &QPushButton::clicked, this, guarded([this] { Extract(); }));
    connect(close_, &QPushButton::clicked, this, guarded([this] { reject(); }));
    connect(helpButton_, &QPushButton::clicked, this, guarded([this] {
                if (help_) help_(helpContext_);
            }));
    // A switch between formats toggles two buttons, one off and one on; reacting to the checked
    // one handles the change once.
    connect(formatChoice_, &QButtonGroup::idToggled, this, guarded([this](int, bool checked) {
                if (checked) FormatChanged();
            }));
}

void TfrmExtractions::SetFileChooser(ExtractionFileChooser chooser) {
    // An empty chooser is replaced by the standard one, so chooser_ is callable from construction
    // on and Browse need not test it.
    chooser_ = chooser ? std::move(chooser) : ExtractionFileChooser(askSaveFile);
}

// Rebuilds the group from scratch, giving each button its position in items as id. An itemIndex
// outside the list leaves nothing checked, and InformationIndex then returns -1.
void TfrmExtractions::SetInformationItems(const QStringList& items, int itemIndex, bool enabled) {
    for (QRadioButton* b : infoButtons_) {
        infoChoice_->removeButton(b);
        delete b;
    }
    infoButtons_.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], infoGroup_);
        infoChoice_->addButton(b, i);
        infoButtons_ << b;
    }
    // The cast relies on the constructor having given infoGroup_ a QGridLayout.
    placeInColumns(static_cast<QGridLayout*>(infoGroup_->layout()), infoButtons_);
    if (itemIndex >= 0 && itemIndex < infoButtons_.size()) infoButtons_[itemIndex]->setChecked(true);
    infoGroup_->setEnabled(enabled);
    options_->setVisible(!items.isEmpty());
}

int TfrmExtractions::InformationIndex() const {
    return infoChoice_->checkedId();
}

QString TfrmExtractions::InformationText() const {
    const QAbstractButton* checked = infoChoice_->checkedButton();
    return checked ? checked->text() : QString();
}

int TfrmExtractions::FormatIndex() const {
    return formatChoice_->checkedId();
}

void TfrmExtractions::SetFormatIndex(int index) {
    // An index without a button is ignored. A real change of format goes through FormatChanged and
    // so drops the path already chosen.
    if (QAbstractButton* b = formatChoice_->button(index)) b->setChecked(true);
}

ExtractionSaveRequest TfrmExtractions::SaveRequest() const {
    ExtractionSaveRequest request;
    // isHidden tells whether the panel itself was hidden, whereas isVisible would also be false
    // while the dialog is not yet on screen.
    if (!options_->isHidden())
        if (const InformationItem* item = itemByCaption(InformationText()))
            request.title = QString::fromUtf8(item->saveTitle);
    if (FormatIndex() == kFormatXml) {
        request.filter = QStringLiteral("fichier XML (*.xml)");
        request.defaultSuffix = QStringLiteral("xml");
    } else {
        request.filter = QStringLiteral("fichier DBASE (*.dbf)");
        request.defaultSuffix = QStringLiteral("dbf");
    }
    const QString shown = source_->text();
    if (!shown.isEmpty()) {
        const QFileInfo info(shown);
        // A bare name has no folder of its own: the dialog opens where the user keeps their files.
        if (QDir::isAbsolutePath(shown)) request.directory = info.absolutePath();
        request.fileName = info.fileName();
    }
    return request;
}

void TfrmExtractions::Browse() {
    const std::optional<QString> chosen = chooser_(this, SaveRequest());
    // Cancelling keeps the path and button state from an earlier choice.
    if (!chosen || chosen->isEmpty()) return;
    source_->setText(ExtractionFileName(*chosen, FormatIndex() == kFormatXml));
    extract_->setEnabled(true);
    extract_->setFocus(Qt::OtherFocusReason);
}

void TfrmExtractions::FormatChanged() {
    // A file chosen for the other format must be chosen again.
    source_->clear();
    extract_->setEnabled(false);
}

void TfrmExtractions::Extract() {
    WaitCursor busy;
    // fileName_ is set nowhere else, so it stays empty when the dialog is closed any other way;
    // ChoixExtraction relies on that to report a cancel.
    fileName_ = source_->text().trimmed();
    accept();
}

void TfrmExtractions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Done at each show, replacing any position set beforehand.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void TfrmExtractions::ChoixExtraction(const QString& caption, int helpContext, int& information, bool markets,
                                      bool general, int& format, QString& fileName,
                                      const std::function<void(int)>& help) {
    TfrmExtractions form(QApplication::activeWindow());
    form.setWindowTitle(caption);
    form.SetHelpContext(helpContext);
    form.SetHelp(help);
    // Both items are always listed, so the index is fixed: 0 general, 1 markets. Note that
    // ChoixExtractionEx reports markets as 2. With markets alone, button 1 is preset and the
    // disabled group keeps it.
    form.SetInformationItems({captionOf(eiGeneral), captionOf(eiMarkets)}, general ? 0 : 1,
                             general && markets);
    // Overrides the visibility SetInformationItems just set, which is always on here because its
    // list has two items.
    form.PnOptions()->setVisible(general || markets);
    form.exec();
    // The result of exec is not examined: after a cancel the file name is empty, while format and
    // information still receive the form's current state.
    fileName = form.FileName().trimmed();
    format = form.FormatIndex();
    information = form.InformationIndex();
}

int TfrmExtractions::ChoixExtractionEx(const QString& caption, int helpContext, int offered,
                                       TExtractionInfos& infos, const std::function<void(int)>& help) {
    TfrmExtractions form(QApplication::activeWindow());
    form.setWindowTitle(caption);
    form.SetHelpContext(helpContext);
    form.SetHelp(help);
    QStringList items;
    for (const InformationItem& item : informationItems())
        if (offered & item.flag) items << QString::fromUtf8(item.caption);
    form.SetInformationItems(items, 0, items.size() >= 2);
    if (form.exec() != QDialog::Accepted) return mrCancel;

    infos.fileName = form.FileName();
    infos.xmlFormat = form.FormatIndex() == kFormatXml;
    // Goes by caption because a button's position depends on what was offered: with offered = 5
    // (general and markets), markets is button 1 but its code is 2. With nothing offered the
    // lookup gives null and the code is 0.
    const InformationItem* chosen = itemByCaption(form.InformationText());
    infos.information = chosen ? chosen->information : 0;
    return mrOk;
}

}  // namespace qor
