/*
 * Measures how far a camera snapshot lies from its reference image and turns that shift into axis
 * steps. measure reads both files in colour and in grey, computes the shift by phase correlation
 * over the full grey images, then accepts it only if ORB matching on the central colour crop of
 * both images finds one plausible pair. measureImageShift wraps measure so that any exception also
 * gives the not-measured value. decideAlignment scales the shift by the caller's offsets and
 * checks it against a two-step tolerance.
 */
#include "motion/auto_align.h"

#include <cmath>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace ktv::motion
{

namespace
{

    // The not-measured value puts kNoImageShift on both axes.
    constexpr ImageShift kNotMeasured { kNoImageShift, kNoImageShift };

    // Feature pairs further apart than this (pixels) are taken as chance matches.
    constexpr double kPlausiblePairDistance = 550.5;
    // Ratio test: the best match is kept only when its distance is below 0.8 times the distance of
    // the second-best match.
    constexpr float kRatioTest = 0.8f;

    // True when ORB matching between the two crops keeps at least one pair that passes the ratio
    // test and lies closer than kPlausiblePairDistance.
    bool hasPlausibleFeaturePair(const cv::Mat& referenceCrop, const cv::Mat& snapshotCrop)
    {
        // ORB keeps up to 500 keypoints per crop and ranks them by Harris score.
        cv::Ptr<cv::ORB> orb
            = cv::ORB::create(500, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 20);
        std::vector<cv::KeyPoint> referencePoints, snapshotPoints;
        cv::Mat referenceDescriptors, snapshotDescriptors;
        orb->detectAndCompute(referenceCrop, cv::noArray(), referencePoints, referenceDescriptors);
        orb->detectAndCompute(snapshotCrop, cv::noArray(), snapshotPoints, snapshotDescriptors);
        if (referenceDescriptors.empty() || snapshotDescriptors.empty())
            return false;

        cv::BFMatcher matcher(cv::NORM_HAMMING, false);
        std::vector<std::vector<cv::DMatch>> matches;
        matcher.knnMatch(referenceDescriptors, snapshotDescriptors, matches, 2);

        for (const std::vector<cv::DMatch>& m : matches) {
            // The scan ends at the first query with fewer than two neighbours, so later queries
            // are not examined.
            if (m.size() < 2)
                break;
            if (!(m[0].distance < kRatioTest * m[1].distance))
                continue;
            const cv::Point2f& a = referencePoints.at(static_cast<size_t>(m[0].queryIdx)).pt;
            const cv::Point2f& b = snapshotPoints.at(static_cast<size_t>(m[0].trainIdx)).pt;
            // Both crops are cut at the same rectangle, so a pair at the same spot in both gives
            // 0, and a pair 600 pixels apart is rejected.
            if (std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y))
                < kPlausiblePairDistance)
                return true;
        }
        return false;
    }

    ImageShift measure(
        const std::string& snapshotPath, const std::string& referencePath, int width, int height)
    {
        const cv::Mat referenceColour = cv::imread(referencePath, cv::IMREAD_COLOR);
        const cv::Mat referenceGrey = cv::imread(referencePath, cv::IMREAD_GRAYSCALE);
        const cv::Mat snapshotColour = cv::imread(snapshotPath, cv::IMREAD_COLOR);
        const cv::Mat snapshotGrey = cv::imread(snapshotPath, cv::IMREAD_GRAYSCALE);
        if (referenceColour.empty() || snapshotColour.empty() || referenceGrey.empty()
            || snapshotGrey.empty())
            return kNotMeasured;
        // Phase correlation needs two images of one size; so does cutting one rectangle from both.
        if (referenceGrey.size() != snapshotGrey.size())
            return kNotMeasured;

        cv::Mat snapshotFloat, referenceFloat, window;
        snapshotGrey.convertTo(snapshotFloat, CV_32F, 1, 0);
        referenceGrey.convertTo(referenceFloat, CV_32F, 1, 0);
        // The Hanning window tapers the image borders before the shift is computed.
        cv::createHanningWindow(window, snapshotFloat.size(), CV_32F);
        const cv::Point2d phaseShift = cv::phaseCorrelate(snapshotFloat, referenceFloat, window);

        if (width <= 0 || height <= 0)
            return kNotMeasured;
        // The crop is centred: a 640x480 image with width 200 and height 100 gives Rect(220, 190,
        // 200, 100).
        const cv::Rect crop(referenceColour.cols / 2 - width / 2,
            referenceColour.rows / 2 - height / 2, width, height);
        // The intersection equals the crop only when the crop lies wholly inside the image.
        if ((crop & cv::Rect(0, 0, referenceColour.cols, referenceColour.rows)) != crop)
            return kNotMeasured;
        const cv::Mat referenceCrop = referenceColour(crop).clone();
        const cv::Mat snapshotCrop = snapshotColour(crop).clone();

        if (!hasPlausibleFeaturePair(referenceCrop, snapshotCrop))
            return kNotMeasured;
        // The crop only decides whether the shift is accepted; the value returned is the phase
        // correlation of the full images.
        return ImageShift { phaseShift.x, phaseShift.y };
    }

} // namespace

ImageShift measureImageShift(const std::string& snapshotPath, const std::string& referencePath,
    int width, int height) noexcept
{
    try {
        return measure(snapshotPath, referencePath, width, height);
    } catch (...) {
        return kNotMeasured;
    }
}

AlignDecision decideAlignment(ImageShift shift, int offsetX, int offsetY) noexcept
{
    AlignDecision d;
    // Example: offsetX 300 and dx 50 give 1.5 steps, within tolerance; dx 100 gives 3 steps and a
    // shiftXmm of 0.0476249175.
    d.stepsX = offsetX * shift.dx / 10000.0;
    d.stepsY = offsetY * shift.dy / 10000.0;
    d.aligned = d.stepsX >= -2.0 && d.stepsX <= 2.0 && d.stepsY >= -2.0 && d.stepsY <= 2.0;
    // When the board is aligned, the millimetre shifts stay at 0.
    if (!d.aligned) {
        d.shiftXmm = d.stepsX * kMillimetresPerStep;
        d.shiftYmm = d.stepsY * kMillimetresPerStep;
    }
    return d;
}

} // namespace ktv::motion
