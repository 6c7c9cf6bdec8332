#pragma once
// The column page of the settings dialog ("Вывод информации"): the grid of
// the 13 film-list columns in display order, with a preview of the sample
// film as a marked and as an unmarked film.
#include "base/SetupColumns.h"
#include "settings/EditGrid.h"
#include "settings/SetupChoosers.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QTableWidget;

class TSetupViewPage : public QWidget {
    Q_OBJECT
public:
    // Columns of ViewStringGrid; the kind names are its row headers.
    enum TViewColumn { vcCharLen, vcPixelLen, vcBefText, vcAftText, vcVisible, vcColor, vcCount };

    explicit TSetupViewPage(const TSetupChoosers& choosers, QWidget* parent = nullptr);
    ~TSetupViewPage() override;

    // Fills the grid from the base's columns and rebuilds the preview.
    void LoadViewModes(const TViewModes& modes);
    // The columns the grid stands for now (the loaded ones where it says
    // nothing else).
    TViewModes StoreViewModes() const;
    // The rows in the order shown.
    TViewRows Rows() const;
    // Writes an open cell editor's text into its cell.
    void CommitEdit();

    // "Создать заново": the grid gets the default columns; the base takes
    // them on OK.
    void CreateViewButtonClick();
    // Double click, Enter or Space on a cell: "Видно" toggles, "Цвет" opens
    // the column's colour dialog (with its caption from a double click).
    void ViewStringGridAction(int row, int column, bool doubleClick);
    void RefreshPreview();

    QTableWidget* ViewStringGrid() const { return m_grid; }
    QTableWidget* SelSampleGrid() const { return m_samples[0]; }
    QTableWidget* NoSelSampleGrid() const { return m_samples[1]; }
    const TViewModes& PreviewModes() const { return m_preview; }

    // Esc without an open editor: the dialog's Cancel.
    std::function<void()> OnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetRows(const TViewRows& rows);
    void PaintColorCell(int logicalRow);
    void SampleCellChanged(int which, int row, int column, int previousColumn);

    const TSetupChoosers& m_choosers;
    // Made with the page and kept, so the language tool reaches it.
    class TColorsForm* m_colorsForm = nullptr;
    TEditGrid* m_grid = nullptr;
    std::array<QTableWidget*, 2> m_samples{};
    std::array<TColumnColors, 13> m_colors{}; // by logical grid row
    // The stored lengths each row was made from, by logical grid row.
    std::array<std::optional<uint16_t>, 13> m_storedCharLen{};
    std::array<std::optional<int32_t>, 13> m_storedPixelLen{};
    TViewModes m_loaded{};
    TViewModes m_preview{};
    std::unique_ptr<TFilmType> m_sampleFilm;
    bool m_filling = false;
};
