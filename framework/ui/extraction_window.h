#pragma once
// The extraction dialog shared by the list windows: before writing an extraction, a window asks the
// user for the file, its format (dBase or XML) and, where it offers several, which information to
// extract. The dialog only collects these choices; the calling window writes the file with the
// extraction writers (framework/extraction_writer.h).
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor {

// What ChoixExtractionEx gives back.
struct TExtractionInfos {
    QString fileName;
    bool xmlFormat = false;         // false: dBase
    unsigned char information = 0;  // 0 general, 1 articles, 2 markets
};

// The information a window offers, as flags for ChoixExtractionEx.
enum ExtractionInformation : int { eiGeneral = 1, eiArticles = 2, eiMarkets = 4 };

// Format indexes (the format group's items).
inline constexpr int kFormatDbf = 0;
inline constexpr int kFormatXml = 1;

// What the save dialog is opened with.
struct ExtractionSaveRequest {
    QString title;          // empty when no information is offered
    QString filter;         // "fichier XML (*.xml)" or "fichier DBASE (*.dbf)"
    QString defaultSuffix;  // "xml" or "dbf"
    QString directory;      // the folder of the path shown, empty when none is
    QString fileName;       // the file name of the path shown
};
// Asks for the file to write; nullopt when the user cancels.
using ExtractionFileChooser =
    std::function<std::optional<QString>(QWidget* parent, const ExtractionSaveRequest&)>;

// The name chosen in the save dialog with the format's extension appended, unless its own extension
// already is that one in any letter case ("a.dbf" in XML becomes "a.dbf.xml").
QString ExtractionFileName(const QString& chosen, bool xmlFormat);

class TfrmExtractions : public QDialog {
    Q_OBJECT
  public:
    // The dialog with `caption` and `helpContext`; the information group holds "Informations
    // générales" and "Informations sur les marchés", shown when one is offered, enabled when both
    // are, preset to general when offered. Outputs: the trimmed file name (empty when the user
    // cancelled), the format index (0 dBase, 1 XML), the information index (0 general, 1 markets).
    // `help` opens the documentation at a help context (the help button).
    static void ChoixExtraction(const QString& caption, int helpContext, int& information, bool markets,
                                bool general, int& format, QString& fileName,
                                const std::function<void(int)>& help = {});
    // The dialog with the information `offered` (ExtractionInformation flags): the group holds the
    // offered items in flag order, preset to the first, shown when one is offered, enabled when two
    // or more are. Returns the modal result (mrOk or mrCancel); `infos` is filled on OK only.
    static int ChoixExtractionEx(const QString& caption, int helpContext, int offered,
                                 TExtractionInfos& infos, const std::function<void(int)>& help = {});

    explicit TfrmExtractions(QWidget* parent = nullptr);

    // The information items; the group is shown when there is one.
    void SetInformationItems(const QStringList& items, int itemIndex, bool enabled);
    int InformationIndex() const;
    QString InformationText() const;
    int FormatIndex() const;
    void SetFormatIndex(int index);
    // The trimmed path of "Extraire"; empty until then.
    QString FileName() const { return fileName_; }

    void SetHelpContext(int context) { helpContext_ = context; }
    int HelpContext() const { return helpContext_; }
    void SetHelp(std::function<void(int)> help) { help_ = std::move(help); }
    // Replaces the save dialog (tests); empty restores the standard one.
    void SetFileChooser(ExtractionFileChooser chooser);

    QLineEdit* edSource() const { return source_; }
    QPushButton* btParcourir() const { return browse_; }
    QPushButton* btExtraire() const { return extract_; }
    QPushButton* btClose() const { return close_; }
    QPushButton* btAide() const { return helpButton_; }
    QFrame* PnOptions() const { return options_; }
    QGroupBox* rgInfo() const { return infoGroup_; }
    QList<QRadioButton*> InformationButtons() const { return infoButtons_; }
    QList<QRadioButton*> FormatButtons() const { return formatButtons_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* source_;
    QPushButton* browse_;
    QPushButton* extract_;
    QPushButton* close_;
    QPushButton* helpButton_;
    QFrame* options_;
    QGroupBox* infoGroup_;
    QButtonGroup* infoChoice_;
    QList<QRadioButton*> infoButtons_;
    QButtonGroup* formatChoice_;
    QList<QRadioButton*> formatButtons_;
    ExtractionFileChooser chooser_;
    std::function<void(int)> help_;
    int helpContext_ = 0;
    QString fileName_;

    void Browse();
    void FormatChanged();
    void Extract();
    ExtractionSaveRequest SaveRequest() const;
};

}  // namespace qor
