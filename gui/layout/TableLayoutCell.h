#pragma once

// A group cell that arranges its children in rows and columns. Each child goes
// into the current row; its column is its place among the displayed children
// of that row. Columns are as wide as their widest child; rows are as high as
// their tallest child, a fixed pixel height or a fraction of the table's height.
// Extra height goes to rows by their flex, extra width to children by theirs.

#include "core/base/DynamicVector.h"
#include "gui/layout/LayoutCell.h"

#include <list>
#include <memory>

namespace Orvel::Layout
{

class ITableLayoutRow
{
public:
    // Removes and deletes this row from its table.
    virtual void Remove() = 0;
    virtual ~ITableLayoutRow() = default;
};

// How a new row is sized. Values that are not finite count as none.
struct CTableRowDesc
{
    double heightRatio = -1.0; // fraction of the table's height without its margins; negative = none
    int height = -1;           // pixels, wins over the ratio; negative = none
    double flex = 0.0;         // weight in sharing extra height
};

class CTableLayoutCell : public CBaseGroupLayoutCell
{
public:
    class CRow : public virtual ITableLayoutRow
    {
    public:
        CRow(const CTableRowDesc& desc, CTableLayoutCell* table);
        ~CRow() override;
        CRow(const CRow&) = delete;
        CRow& operator=(const CRow&) = delete;

        void Remove() override;

        std::list<CLayoutElement> elements;
        double heightRatio;
        int height;
        double flex;
        int cellCount = 0;
        CTableLayoutCell* table;

        bool HasHeight() const { return height >= 0; }
        bool HasRatio() const { return heightRatio >= 0.0; }
    };

    CTableLayoutCell(int defaultWidth, int defaultHeight, int hMargin, int vMargin, int hSpacing,
                     int vSpacing);
    ~CTableLayoutCell() override;

    // Inserts a row after the current one and makes it current.
    void AddRow(const CTableRowDesc& desc);
    virtual void RemoveRow(ITableLayoutRow* row);
    virtual void SetCurrentRow(ITableLayoutRow* row);
    virtual ITableLayoutRow* GetCurrentRow();

    ILayoutOptions* AddChild(ILayoutCell* child, const CLayoutOptions& options, int ownership) override;
    void RemoveChild(ILayoutCell* child, bool deleteIfOwned) override;
    void SetCurrentChild(ILayoutCell* after) override;
    ILayoutCell* GetCurrentChild() override;
    void RemoveAllChildren() override;

    void SetParentDisplayed(bool parentDisplayed) override;
    void SetAutoLayout(bool enabled, bool apply) override;
    bool SetEventsEnabled(bool enabled) override;
    void Place(const C2DDoublePoint& origin, const C2DPoint& position) override;
    void ComputeContentSize(bool recurse) override;

    int GetColumnCount() const { return m_columnCount; }
    int GetRowCount() const { return m_rowCount; }
    // As last measured or shared out; -1 for an index out of range.
    int GetColumnWidth(int column) const;
    int GetRowHeight(int row) const;

private:
    using Rows = std::list<std::unique_ptr<CRow>>;
    using Elements = std::list<CLayoutElement>;

    CRow* CurrentRow();
    void RecountColumns();
    template <typename Visit>
    void ForEachChild(Visit visit);
    // Zeroes the storage: a resized vector keeps no value.
    static void Resize(Core::TNCDynamicVector<int>& vector, int count);

    int m_hSpacing;
    int m_vSpacing;
    int m_columnCount = 0;
    int m_rowCount = 0;
    Core::TNCDynamicVector<int> m_columnWidths;
    Core::TNCDynamicVector<int> m_rowHeights;
    Rows m_rows;
    Elements::iterator m_childPosition;
    Rows::iterator m_rowPosition;
};

} // namespace Orvel::Layout
