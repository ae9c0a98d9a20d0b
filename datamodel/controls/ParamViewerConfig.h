#pragma once

// How a parameter's value maps to the normalised position 0..1 of a control's travel
// and back: the discrete positions count (taken from the parameter, its
// "positions_count" metadata item or the skin), reversal, log scale, the parameter's
// own position mapper, a response curve, zoom and offset of the visible window, and
// the multiplication of positions when zoomed. The description is not owned.
//
// The "positions_count" item may change on another thread: its listener only marks
// the count stale, and the next query on the owner's thread reads it again.
// Everything else runs on the owner's thread.

#include "datamodel/controls/ControlInterfaces.h"
#include "datamodel/description/ParamInfo.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace Orvel::DataModel::Controls
{

class CParamViewerConfig : public virtual IParamViewerConfig,
                           public virtual IReverse,
                           public virtual Core::IDisconnect
{
public:
    explicit CParamViewerConfig(const Objects::IConstParamInfo* info = nullptr);
    ~CParamViewerConfig() override;
    CParamViewerConfig(const CParamViewerConfig&) = delete;
    CParamViewerConfig& operator=(const CParamViewerConfig&) = delete;

    // Follows another description (or none) and refreshes.
    void SetParamInfo(const Objects::IConstParamInfo* info);
    // Stores the count, limited by the parameter's own count, without any event.
    virtual void StorePositionsCount(int count);
    int GetDefaultPositionsCount() const { return m_defaultPositionsCount; }
    bool IsLogScale() const { return m_logScale; }
    bool IsFixedPositionsCount() const { return m_fixedPositionsCount; }

    // Many conversions at once, each result the single conversion's (PositionToValue,
    // ValueToPosition), for plots that convert a sample per pixel or more: what holds
    // for the whole call (the lazy update, the steps, the kind of normalisation, the
    // response curve) is decided once instead of per value. In place is allowed.
    void PositionsToValues(const double* positions, double* values, std::size_t count);
    void ValuesToPositions(const double* values, double* positions, std::size_t count, bool clamp);

    // IParamViewerConfig
    const Objects::IConstParamInfo* GetParamInfo() const override { return m_info; }
    void SetResponseFunctions(const Math::IFunction* function, const Math::IFunction* inverse) override;
    void SetResponseCurve(int type) override;
    void SetLogScale(bool logScale) override;
    void SetUseParameterCurve(bool use) override;
    void SetZoom(double zoom) override;
    double GetZoom() const override { return m_zoom; }
    void SetOffset(double offset) override;
    double GetOffset() const override { return m_offset; }
    void SetPositionsZoomEnabled(bool enabled) override;
    bool IsPositionsZoomEnabled() const override { return m_positionsZoomEnabled; }
    void SetPositionsZoomBaseFactor(int factor) override;
    void SetMaxPositionsZoom(int maximum) override;
    void SetPositionsCount(int count) override;
    int GetUnzoomedPositionsCount() override;
    void SetDefaultPositionsCount(int count) override;
    int GetZoomedPositionsCount() override;
    double GetPositionsCount() override;
    void UpdatePositionsCount() override;
    double GetDefaultPosition(bool clamp) override;
    double GetMinEndPosition(bool clamp) override;
    double GetMaxEndPosition(bool clamp) override;
    void SetFixedPositionsCount(bool fixed) override;
    double ValueToPosition(double value, bool clamp) override;
    double PositionToValue(double position) override;
    Core::IEventProvider& GetChangedEvent() const override { return m_changedEvent; }
    Core::IEventProvider& GetZoomChangedEvent() const override { return m_zoomChangedEvent; }
    Core::IEventProvider& GetOffsetChangedEvent() const override { return m_offsetChangedEvent; }
    Core::IEventProvider& GetSecondaryChangedEvent() const override { return m_secondaryChangedEvent; }

    // IReverse
    void SetReverse(bool reverse) override;
    bool IsReversed() const override { return m_reverse; }
    Core::IEventProvider& GetReverseChangedEvent() const override { return m_reverseChangedEvent; }

    // IDisconnect: follows no description any more.
    void Disconnect() override { SetParamInfo(nullptr); }

private:
    int GetNaturalPositionsCount() const;
    void OnInfoChanged();
    void Refresh();
    void LazyUpdate();
    void MarkStale() { m_positionsCountStale.store(true); }
    void ReleasePositionsCountSource();
    double GetPositionsZoomFactor() const;
    double ValueToNorm(double value) const;
    double NormToValue(double norm) const;
    // The steps of both conversions: steps is the zoomed positions count (-1 none).
    double FinishPosition(double norm, int steps, bool clamp) const;
    static double StepNorm(double norm, int steps);
    double TypedValue(double value, int type) const;

    int m_positionsCount = -1;
    int m_defaultPositionsCount = -1;
    bool m_reverse = false;
    bool m_logScale = false;
    bool m_fixedPositionsCount = false;
    const Objects::IConstParamInfo* m_info = nullptr;
    mutable Core::CEventProvider m_reverseChangedEvent;
    mutable Core::CEventProvider m_zoomChangedEvent;
    mutable Core::CEventProvider m_offsetChangedEvent;
    mutable Core::CEventProvider m_changedEvent;
    mutable Core::CEventProvider m_secondaryChangedEvent;
    const Math::IFunction* m_response = nullptr;
    const Math::IFunction* m_inverseResponse = nullptr;
    double m_zoom = 1.0;
    double m_offset = 0.0;
    double m_positionsZoomBaseFactor = 1.0;
    double m_maxPositionsZoom = -1.0;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    double m_linearFactor = 0.0;
    double m_logFactor = 0.0;
    double m_rangeRatio = 0.0;
    std::unique_ptr<Objects::IConstCaptureParam> m_positionsCountSource;
    Core::TCommand<CParamViewerConfig> m_metadataListener{this, &CParamViewerConfig::MarkStale};
    std::atomic<bool> m_positionsCountStale{false};
    const void* m_cachedMetadata = nullptr;
    double m_zoomOffsetTerm = 0.0;
    Core::TCommand<CParamViewerConfig> m_infoListener{this, &CParamViewerConfig::OnInfoChanged};
    bool m_positionsZoomEnabled = false;
    bool m_useParameterCurve = true;
};

} // namespace Orvel::DataModel::Controls
