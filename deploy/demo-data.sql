-- Demo data for the head-office database that run.sh starts: venues in each country, two
-- administrators, products, thirteen months of orders up to the moment of loading (so this
-- year can be compared with the last), pre-booked
-- parties, booking-site deposits, printer readings, passport sign-ups and a compliance
-- checklist. Load it once into a database made from database/schema/headoffice.sql.
--
-- Sign in as "demo" with the password "demo" (every permission), or as "nzmanager" with the
-- password "demo" (New Zealand venues only).

SET NAMES utf8mb4;

-- ---------------------------------------------------------------------------------------
-- Venues
-- ---------------------------------------------------------------------------------------

INSERT INTO `Venue` (`venueDbId`, `name`, `taxRate`, `numberOfCourts`, `userId`, `password`,
    `defaultMessage`, `country`, `region`, `address`, `sessionDurationMinutes`,
    `xeroCustomerId`, `bookingsURL`, `stadiumEmailAddress`, `licenseeEmailAddress`,
    `gmtOffsetHours`, `bookingSiteUniqueId`, `maxFailedUploadAttemptsBeforeWarning`,
    `syncIntervalMinutes`, `debugKeywords`, `siteNameForXero`, `siteCommissionRate`,
    `publicSiteURL`, `senderId`, `enablePassport`, `targetNumPartiesSat`,
    `targetNumPartiesSun`, `allowInvoiceLater`, `allowUnder21SetupInspectors`,
    `xeroSandboxCustomerId`, `enabled`, `createdDateTimeUTC`)
VALUES
    (1, 'Parramatta', 10, 6, 'PAR01', MD5('venue'), 'Thanks for jumping with us!',
     'Australia', 'New South Wales', '12 Church St, Parramatta NSW', 90, 'XERO-PAR',
     'https://bookings.example.invalid/parramatta', 'parramatta@example.invalid',
     'licensee.par@example.invalid', 11, 101, 5, 20, '', 'Parramatta', 8,
     'https://www.example.invalid/parramatta', 'sender-par', 1, 8, 6, 1, 0, 'SB-PAR', 1,
     UTC_TIMESTAMP() - INTERVAL 400 DAY),
    (2, 'Penrith', 10, 4, 'PEN01', MD5('venue'), 'See you again soon!',
     'Australia', 'New South Wales', '3 High St, Penrith NSW', 90, 'XERO-PEN',
     'https://bookings.example.invalid/penrith', 'penrith@example.invalid',
     'licensee.pen@example.invalid', 11, 102, 5, 20, '', 'Penrith', 8,
     'https://www.example.invalid/penrith', 'sender-pen', 0, 6, 5, 0, 0, 'SB-PEN', 1,
     UTC_TIMESTAMP() - INTERVAL 300 DAY),
    (3, 'Brisbane North', 10, 5, 'BNE01', MD5('venue'), 'Thanks for visiting!',
     'Australia', 'Queensland', '8 Gympie Rd, Chermside QLD', 60, 'XERO-BNE',
     'https://bookings.example.invalid/brisbane-north', 'brisbane@example.invalid',
     'licensee.bne@example.invalid', 10, 103, 5, 20, '', 'Brisbane North', 7.5,
     'https://www.example.invalid/brisbane-north', 'sender-bne', 1, 7, 6, 0, 1, 'SB-BNE', 1,
     UTC_TIMESTAMP() - INTERVAL 500 DAY),
    (4, 'Adelaide', 10, 4, 'ADL01', MD5('venue'), 'Thanks for jumping!',
     'Australia', 'South Australia', '20 Port Rd, Hindmarsh SA', 60, 'XERO-ADL',
     'https://bookings.example.invalid/adelaide', 'adelaide@example.invalid',
     'licensee.adl@example.invalid', 10.5, 104, 5, 20, '', 'Adelaide', 8,
     'https://www.example.invalid/adelaide', 'sender-adl', 0, 5, 4, 0, 0, 'SB-ADL', 1,
     UTC_TIMESTAMP() - INTERVAL 250 DAY),
    (5, 'Perth', 10, 5, 'PER01', MD5('venue'), 'Thanks for jumping!',
     'Australia', 'Western Australia', '5 Great Eastern Hwy, Belmont WA', 60, 'XERO-PER',
     'https://bookings.example.invalid/perth', 'perth@example.invalid',
     'licensee.per@example.invalid', 8, 105, 5, 20, '', 'Perth', 8,
     'https://www.example.invalid/perth', 'sender-per', 1, 6, 5, 0, 0, 'SB-PER', 1,
     UTC_TIMESTAMP() - INTERVAL 200 DAY),
    (6, 'Auckland', 15, 6, 'AKL01', MD5('venue'), 'Kia ora, thanks for visiting!',
     'New Zealand', 'Auckland', '40 Great South Rd, Auckland', 60, 'XERO-AKL',
     'https://bookings.example.invalid/auckland', 'auckland@example.invalid',
     'licensee.akl@example.invalid', 13, 201, 5, 20, '', 'Auckland', 9,
     'https://www.example.invalid/auckland', 'sender-akl', 1, 8, 7, 1, 0, 'SB-AKL', 1,
     UTC_TIMESTAMP() - INTERVAL 450 DAY),
    (7, 'Christchurch', 15, 4, 'CHC01', MD5('venue'), 'Thanks for visiting!',
     'New Zealand', 'Christchurch', '9 Moorhouse Ave, Christchurch', 60, 'XERO-CHC',
     'https://bookings.example.invalid/christchurch', 'christchurch@example.invalid',
     'licensee.chc@example.invalid', 13, 202, 5, 20, '', 'Christchurch', 9,
     'https://www.example.invalid/christchurch', 'sender-chc', 0, 5, 4, 0, 0, 'SB-CHC', 1,
     UTC_TIMESTAMP() - INTERVAL 350 DAY),
    (8, 'Wellington', 15, 4, 'WLG01', MD5('venue'), 'Thanks for visiting!',
     'New Zealand', 'Wellington', '2 Kent Tce, Wellington', 60, 'XERO-WLG',
     'https://bookings.example.invalid/wellington', 'wellington@example.invalid',
     'licensee.wlg@example.invalid', 13, 203, 5, 20, '', 'Wellington', 9,
     'https://www.example.invalid/wellington', 'sender-wlg', 0, 5, 4, 0, 0, 'SB-WLG', 1,
     UTC_TIMESTAMP() - INTERVAL 150 DAY),
    (9, 'Demo Lab', 10, 1, 'LAB01', '', 'Test venue',
     'Test', 'Test', 'Head office', 30, NULL,
     NULL, 'lab@example.invalid', NULL, 10, 901, 5, 20,
     'ExceptionInGetTodayAtAGlanceStatisticsDebugging', 'Demo Lab', 0,
     NULL, NULL, 0, 1, 1, 0, 0, NULL, 1, UTC_TIMESTAMP() - INTERVAL 30 DAY);

-- Each venue was last invoiced a month ago, so picking a venue sets the invoice range to the
-- month since then: the reports that start from that range show a month of sales at any time
-- of day, not only the part of today that has passed in the venue's time zone.
UPDATE `Venue` SET `invoiceLastGeneratedDateTimeUTC` = TIMESTAMP(DATE(UTC_TIMESTAMP() - INTERVAL 1 MONTH));

-- Each venue's console last uploaded a few minutes ago (the test venue an hour ago).
UPDATE `Venue`
SET `venueLastSuccessfulSynchronisedDateTimeUTC` = UTC_TIMESTAMP() - INTERVAL (venueDbId * 4) MINUTE
    - INTERVAL IF(country = 'Test', 1, 0) HOUR;

-- ---------------------------------------------------------------------------------------
-- Administrators (password "demo" for both, in the current digest form)
-- ---------------------------------------------------------------------------------------

INSERT INTO `AdminUser` (`userName`, `password`, `passwordHash`, `emailAddress`, `canInvoice`,
    `canAddNewVenues`, `canEditVenues`, `canEditProducts`, `canAddEditAdminUsers`,
    `canViewAUSalesSummary`, `canViewNZSalesSummary`, `canManageConsoleStuff`,
    `canUnblockBookingSystem`, `canEditPartyDetails`, `venueCountryFilterString`,
    `venueFilterString`)
VALUES
    ('demo', 'not used', MD5('demo'), 'demo@example.invalid', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, '', ''),
    ('nzmanager', 'not used', MD5('demo'), 'nzmanager@example.invalid', 0, 0, 1, 1, 0, 0, 1, 1, 0, 1,
     'New Zealand', '');

-- ---------------------------------------------------------------------------------------
-- A numbers table for generating rows; dropped at the end
-- ---------------------------------------------------------------------------------------

CREATE TABLE `DemoSeq` (`n` INT NOT NULL PRIMARY KEY) ENGINE=InnoDB;
INSERT INTO `DemoSeq` (`n`)
    WITH RECURSIVE seq (n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM seq WHERE n < 999)
    SELECT n FROM seq;
-- Up to 4999 without a deeper recursion than the server allows by default.
INSERT INTO `DemoSeq` (`n`)
SELECT s.n + 1000 * m.k FROM `DemoSeq` s
CROSS JOIN (SELECT 1 AS k UNION SELECT 2 UNION SELECT 3 UNION SELECT 4) m;

-- ---------------------------------------------------------------------------------------
-- Products: the same price list at every venue (two venues add an item of their own, below)
-- ---------------------------------------------------------------------------------------

CREATE TABLE `DemoProduct` (
    `sortOrder` INT, `name` VARCHAR(100), `people` INT, `bands` INT, `price` DOUBLE,
    `colour` VARCHAR(20), `negative` TINYINT(1), `status` VARCHAR(30), `row` INT, `column` INT
) ENGINE=InnoDB;
INSERT INTO `DemoProduct` VALUES
    (1, 'Entry', 1, 1, 18.00, '52:152:219', 0, 'NonPartyItem', 0, 0),
    (2, 'Toddler Entry', 1, 1, 12.00, '46:204:113', 0, 'NonPartyItem', 0, 1),
    (3, 'Grip Socks', 0, 0, 4.00, '241:196:15', 0, 'NonPartyItem', 1, 0),
    (4, 'Drink', 0, 0, 3.50, '230:126:34', 0, 'AllowedWithParty', 1, 1),
    (5, 'Party Package', 10, 10, 299.00, '155:89:182', 0, 'PartyItem', 2, 0),
    (6, 'Over Age Guest', 1, 1, 20.00, '155:89:182', 0, 'OverAgeItem', 2, 1),
    (7, 'Under Age Guest', 1, 1, 14.00, '155:89:182', 0, 'UnderAgeItem', 2, 2),
    (8, 'Deposit Paid', 0, 0, -50.00, '149:165:166', 1, 'NonPartyItem', 3, 0),
    (9, 'Void', -1, -1, -18.00, '231:76:60', 1, 'NonPartyItem', 3, 1);

INSERT INTO `Product` (`venueDbId`, `name`, `sortOrder`, `numberOfPeople`, `numberOfWristbands`,
    `price`, `dateTimeUTCAdded`, `active`, `colourCode`, `shape`, `priceCanBeEdited`,
    `priceShouldBeNegative`, `visible`, `row`, `column`, `partyItemStatus`,
    `productCommissionRate`)
SELECT v.venueDbId, p.name, p.sortOrder, p.people, p.bands, p.price,
       UTC_TIMESTAMP() - INTERVAL 90 DAY, 1, p.colour, IF(p.sortOrder <= 2, 'Rounded', 'Square'),
       IF(p.sortOrder = 8, 1, 0), p.negative, 1, p.`row`, p.`column`, p.status,
       IF(p.sortOrder = 5, 5, NULL)
FROM `Venue` v CROSS JOIN `DemoProduct` p
ORDER BY v.venueDbId, p.sortOrder;

-- An older version of Parramatta's entry, replaced by the current one.
INSERT INTO `Product` (`venueDbId`, `name`, `sortOrder`, `numberOfPeople`, `numberOfWristbands`,
    `price`, `dateTimeUTCAdded`, `active`, `colourCode`, `shape`, `visible`, `partyItemStatus`)
VALUES (1, 'Entry', 1, 1, 1, 16.00, UTC_TIMESTAMP() - INTERVAL 200 DAY, 0, '52:152:219',
        'Rounded', 1, 'NonPartyItem');

-- ---------------------------------------------------------------------------------------
-- Orders: thirteen months up to now, busier at weekends, at each venue's local opening hours
-- ---------------------------------------------------------------------------------------

-- One row per possible order, keyed by the order's id (venue id * 100000 + slot number).
CREATE TABLE `DemoOrderSlot` (
    `orderDbId` INT NOT NULL PRIMARY KEY, `venueDbId` INT, `n` INT, `localDay` DATE,
    `dateTimeUTC` DATETIME, `kind` VARCHAR(10)
) ENGINE=InnoDB;
-- Twelve a day at local opening hours 09:00 to 18:59, turned into UTC by the venue's offset.
INSERT INTO `DemoOrderSlot`
SELECT d.venueDbId * 100000 + d.n, d.venueDbId, d.n, d.localDay,
       TIMESTAMP(d.localDay) + INTERVAL (9 + MOD(d.n, 12) * 10 DIV 12) HOUR
           + INTERVAL MOD(d.n * 17, 60) MINUTE - INTERVAL d.offsetMinutes MINUTE,
       CASE
           WHEN MOD(d.n, 97) = 5 THEN 'removed'
           WHEN MOD(d.n + d.venueDbId, 43) = 0 THEN 'void'
           WHEN MOD(d.n + d.venueDbId, 31) = 0 THEN 'deposit'
           WHEN MOD(d.n, 12) = 11 AND MOD(d.n DIV 12, 3) = 0 THEN 'party'
           ELSE 'walkin'
       END
FROM (SELECT v.venueDbId, s.n, ROUND(v.gmtOffsetHours * 60) AS offsetMinutes,
             DATE(UTC_TIMESTAMP() + INTERVAL ROUND(v.gmtOffsetHours * 60) MINUTE)
                 - INTERVAL (s.n DIV 12) DAY AS localDay
      FROM `Venue` v CROSS JOIN `DemoSeq` s
      WHERE s.n < 400 * 12) d;

-- Quieter weekdays, half as busy before the last eight weeks, nothing in the future, and a
-- sparse test venue.
DELETE d FROM `DemoOrderSlot` d
WHERE d.dateTimeUTC > UTC_TIMESTAMP()
   OR (DAYOFWEEK(d.localDay) NOT IN (1, 7) AND MOD(d.n, 12) >= 6 AND d.kind <> 'party')
   OR (d.n >= 56 * 12 AND MOD(d.n, 2) = 1 AND d.kind <> 'party')
   OR (d.venueDbId = 9 AND MOD(d.n, 12) >= 2);

-- Bookings from the bookings web site behind the deposit orders.
INSERT INTO `OrdersToAdd` (`ordersToAddDbId`, `venueDbId`, `bookingSiteUniqueId`,
    `bookingReferenceId`, `bookingReferenceText`, `dateTimeOfOrderLocal`,
    `dateTimeOrderReceivedUTC`, `price`)
SELECT d.orderDbId, d.venueDbId, v.bookingSiteUniqueId,
       -- The site's references begin with the first two digits of its id, as the bookings
       -- site's own references do.
       CONCAT(LEFT(v.bookingSiteUniqueId, 2), d.venueDbId, '-', d.n), CONCAT('Booking ', d.venueDbId, '-', d.n),
       TIMESTAMP(d.localDay + INTERVAL 7 DAY) + INTERVAL 10 HOUR, d.dateTimeUTC, 50
FROM `DemoOrderSlot` d JOIN `Venue` v ON v.venueDbId = d.venueDbId
WHERE d.kind = 'deposit';

INSERT INTO `Order` (`orderDbId`, `venueDbId`, `dateTimeUTC`, `messagePrinted`, `preBooked`,
    `preBookedIsFinalised`, `numWristbandsPrinted`, `passportStamped`, `numToysRedeemed`,
    `postponeInvoice`, `lastUpdatedDateTimeUTC`, `removedByCustomer`, `reasonRemoved`,
    `ordersToAddDbId`)
SELECT d.orderDbId, d.venueDbId, d.dateTimeUTC,
       CASE d.kind
           WHEN 'party' THEN CONCAT('Party for ', ELT(1 + MOD(d.n, 5), 'Mia', 'Noah', 'Ava', 'Leo', 'Ruby'))
           WHEN 'void' THEN 'Wrong product'
           ELSE CONCAT('Order ', d.n)
       END,
       d.kind = 'party', 0, NULL, MOD(d.n, 9) = 0, 0,
       d.kind = 'walkin' AND MOD(d.n, 89) = 7, d.dateTimeUTC,
       d.kind = 'removed', IF(d.kind = 'removed', 'Removed by customer', NULL),
       IF(d.kind = 'deposit', d.orderDbId, NULL)
FROM `DemoOrderSlot` d;

-- Order lines: walk-ins buy one to three of the first four products.
INSERT INTO `OrderProduct` (`orderDbId`, `venueDbId`, `venueProductDbId`, `numberOfPeople`,
    `numberOfWristbands`, `price`, `returningCustomer`)
SELECT o.orderDbId, o.venueDbId, p.venueProductDbId, p.numberOfPeople, p.numberOfWristbands,
       p.price, MOD(o.orderDbId, 3) = 0
FROM `Order` o
JOIN `DemoOrderSlot` d ON d.orderDbId = o.orderDbId
JOIN `DemoSeq` s ON s.n <= MOD(o.orderDbId, 3)
JOIN `Product` p ON p.venueDbId = o.venueDbId AND p.active = 1
    AND p.sortOrder = 1 + MOD(o.orderDbId + s.n * 3, 4)
WHERE d.kind IN ('walkin', 'removed');

-- Parties: the package, a few over-age and under-age guests, and a drink.
INSERT INTO `OrderProduct` (`orderDbId`, `venueDbId`, `venueProductDbId`, `numberOfPeople`,
    `numberOfWristbands`, `price`, `returningCustomer`)
SELECT o.orderDbId, o.venueDbId, p.venueProductDbId, p.numberOfPeople, p.numberOfWristbands,
       p.price, 0
FROM `Order` o
JOIN `DemoOrderSlot` d ON d.orderDbId = o.orderDbId
JOIN `DemoSeq` s ON s.n < 6
JOIN `Product` p ON p.venueDbId = o.venueDbId AND p.active = 1
    AND p.sortOrder = ELT(1 + s.n, 5, 6, 6, 7, 4, 8)
WHERE d.kind = 'party';

-- Booking-site deposits and voids.
INSERT INTO `OrderProduct` (`orderDbId`, `venueDbId`, `venueProductDbId`, `numberOfPeople`,
    `numberOfWristbands`, `price`, `returningCustomer`)
SELECT o.orderDbId, o.venueDbId, p.venueProductDbId, p.numberOfPeople, p.numberOfWristbands,
       IF(d.kind = 'deposit', 50, p.price), 0
FROM `Order` o
JOIN `DemoOrderSlot` d ON d.orderDbId = o.orderDbId
JOIN `Product` p ON p.venueDbId = o.venueDbId AND p.active = 1
    AND p.sortOrder = IF(d.kind = 'deposit', 8, 9)
WHERE d.kind IN ('deposit', 'void');

-- Wristbands printed for every order.
UPDATE `Order` o
LEFT JOIN (SELECT op.orderDbId, SUM(GREATEST(op.numberOfWristbands, 0)) AS bands
           FROM `OrderProduct` op GROUP BY op.orderDbId) b ON b.orderDbId = o.orderDbId
SET o.numWristbandsPrinted = COALESCE(b.bands, 0);

-- Guest lists of the parties; the older parties have been finalised.
INSERT INTO `GuestListData` (`orderDbId`, `venueDbId`, `guestsRecorded`, `underAgeQuantity`,
    `cateredPartyQuantity`, `overAgeQuantity`)
SELECT o.orderDbId, o.venueDbId, 12, 1, 0, 2
FROM `Order` o WHERE o.preBooked = 1;

UPDATE `Order` SET `preBookedIsFinalised` = 1
WHERE `preBooked` = 1 AND `dateTimeUTC` < UTC_TIMESTAMP() - INTERVAL 7 DAY;

-- Parties booked at midday today, tomorrow and every third day of the next two weeks (not
-- yet finalised). "Today" is the day of the machine the demo runs on, as the pre-bookings
-- list takes it, so a party is always on today's list, also for a demo that goes on past
-- midnight.
INSERT INTO `Order` (`venueDbId`, `dateTimeUTC`, `messagePrinted`, `preBooked`,
    `lastUpdatedDateTimeUTC`)
SELECT v.venueDbId,
       TIMESTAMP(CURDATE() + INTERVAL IF(s.n = 5, 1, s.n * 3) DAY) + INTERVAL 12 HOUR
           - INTERVAL TIMESTAMPDIFF(MINUTE, UTC_TIMESTAMP(), NOW()) MINUTE,
       CONCAT('Party for ', ELT(1 + s.n, 'Isla', 'Jack', 'Zoe', 'Oscar', 'Ella', 'Finn')), 1,
       UTC_TIMESTAMP()
FROM `Venue` v JOIN `DemoSeq` s ON s.n < 6
WHERE v.country <> 'Test';

INSERT INTO `OrderProduct` (`orderDbId`, `venueDbId`, `venueProductDbId`, `numberOfPeople`,
    `numberOfWristbands`, `price`, `returningCustomer`)
SELECT o.orderDbId, o.venueDbId, p.venueProductDbId, p.numberOfPeople, p.numberOfWristbands,
       p.price, 0
FROM `Order` o
JOIN `Product` p ON p.venueDbId = o.venueDbId AND p.active = 1 AND p.sortOrder IN (5, 8)
WHERE o.preBooked = 1
  AND NOT EXISTS (SELECT 1 FROM `DemoOrderSlot` d WHERE d.orderDbId = o.orderDbId);

-- ---------------------------------------------------------------------------------------
-- Printer counters, passport sign-ups
-- ---------------------------------------------------------------------------------------

-- One reading a day before opening; the counter grows by the wristbands sold that day.
INSERT INTO `NumBandsPrintedFromPrinter` (`venueDbId`, `dateTimeUTC`, `inchesPrinted`)
SELECT v.venueDbId,
       TIMESTAMP(DATE(UTC_TIMESTAMP()) - INTERVAL s.n DAY) - INTERVAL ROUND(v.gmtOffsetHours * 60) MINUTE
           + INTERVAL 8 HOUR,
       100000 + (401 - s.n) * 10 * (60 + 7 * v.venueDbId)
FROM `Venue` v JOIN `DemoSeq` s ON s.n <= 400;

INSERT INTO `PassportUsers` (`venueDbId`, `createdDateTimeUTC`)
SELECT v.venueDbId, UTC_TIMESTAMP() - INTERVAL (s.n * 7 + v.venueDbId) HOUR
FROM `Venue` v JOIN `DemoSeq` s ON s.n < 120
WHERE v.enablePassport = 1;

-- ---------------------------------------------------------------------------------------
-- Daily compliance checklist
-- ---------------------------------------------------------------------------------------

INSERT INTO `ComplianceQuestion` (`complianceQuestionDbId`, `questionText`, `responseFormat`,
    `pageNumber`, `dateTimeUTCAdded`, `dateTimeUTCRemoved`)
VALUES
    (1, 'Before opening', 'LABEL', 1, UTC_TIMESTAMP() - INTERVAL 365 DAY, NULL),
    (2, 'All castles inflated and anchored?', 'YES_NO', 1, UTC_TIMESTAMP() - INTERVAL 365 DAY, NULL),
    (3, 'Safety mats in place?', 'CHECK', 1, UTC_TIMESTAMP() - INTERVAL 365 DAY, NULL),
    (4, 'Blower temperature (degrees)', 'NUMBER_0_80', 1, UTC_TIMESTAMP() - INTERVAL 365 DAY, NULL),
    (5, 'Playground Supervisor (Morning)', 'TEXT', 2, UTC_TIMESTAMP() - INTERVAL 365 DAY, NULL),
    (6, 'Playground Supervisor (Afternoon)', 'TEXT', 2, UTC_TIMESTAMP() - INTERVAL 365 DAY, NULL),
    (7, 'First aid kit checked?', 'YES_NO', 2, UTC_TIMESTAMP() - INTERVAL 365 DAY, NULL),
    (8, 'Old fire door check', 'YES_NO', 2, UTC_TIMESTAMP() - INTERVAL 365 DAY,
     UTC_TIMESTAMP() - INTERVAL 30 DAY);

INSERT INTO `VenueComplianceQuestion` (`venueDbId`, `complianceQuestionDbId`, `sortOrder`, `enabled`)
SELECT v.venueDbId, q.complianceQuestionDbId, q.complianceQuestionDbId, 1
FROM `Venue` v CROSS JOIN `ComplianceQuestion` q
WHERE v.country <> 'Test';

-- A submitted checklist for each of the last three days.
INSERT INTO `ComplianceSubmission` (`complianceSubmissionDbId`, `externalComplianceSubmissionDbId`,
    `venueDbId`, `managerOnDuty`, `tarnConsoleStateAtSubmission`, `operationStartDateTimeUTC`,
    `operationEndDateTimeUTC`, `additionalComments`, `updatedDateTimeUTC`,
    `submittedDateTimeUTC`, `synchronisedToDateTimeUTC`)
SELECT v.venueDbId * 100 + s.n, 5000 + v.venueDbId * 100 + s.n, v.venueDbId,
       ELT(1 + MOD(v.venueDbId + s.n, 3), 'Sam Lee', 'Alex Brown', 'Jo Smith'), 'Completed',
       TIMESTAMP(DATE(UTC_TIMESTAMP()) - INTERVAL s.n DAY) - INTERVAL ROUND(v.gmtOffsetHours * 60) MINUTE + INTERVAL 9 HOUR,
       TIMESTAMP(DATE(UTC_TIMESTAMP()) - INTERVAL s.n DAY) - INTERVAL ROUND(v.gmtOffsetHours * 60) MINUTE + INTERVAL 19 HOUR,
       IF(s.n = 1, 'One blower replaced.', ''),
       TIMESTAMP(DATE(UTC_TIMESTAMP()) - INTERVAL s.n DAY) - INTERVAL ROUND(v.gmtOffsetHours * 60) MINUTE + INTERVAL 9 HOUR,
       TIMESTAMP(DATE(UTC_TIMESTAMP()) - INTERVAL s.n DAY) - INTERVAL ROUND(v.gmtOffsetHours * 60) MINUTE + INTERVAL 9 HOUR,
       TIMESTAMP(DATE(UTC_TIMESTAMP()) - INTERVAL s.n DAY) - INTERVAL ROUND(v.gmtOffsetHours * 60) MINUTE + INTERVAL 10 HOUR
FROM `Venue` v JOIN `DemoSeq` s ON s.n BETWEEN 1 AND 3
WHERE v.country <> 'Test';

INSERT INTO `ComplianceSubmissionResponse` (`venueDbId`, `complianceSubmissionDbId`,
    `complianceQuestionDbId`, `response`, `responseComments`)
SELECT c.venueDbId, c.complianceSubmissionDbId, q.complianceQuestionDbId,
       CASE q.responseFormat WHEN 'YES_NO' THEN 'Yes' WHEN 'CHECK' THEN 'CHECKED'
            WHEN 'TEXT' THEN 'Done' WHEN 'LABEL' THEN '' ELSE '41' END,
       CASE q.complianceQuestionDbId WHEN 5 THEN 'Chris Tan' WHEN 6 THEN 'Pat Kim' ELSE '' END
FROM `ComplianceSubmission` c
JOIN `ComplianceQuestion` q ON q.dateTimeUTCRemoved IS NULL;

-- ---------------------------------------------------------------------------------------
-- What sets two venues apart: Penrith and Christchurch also sell glow-night entries and check
-- the first aid kit first, so copying their products or checklist to another venue changes it.
-- ---------------------------------------------------------------------------------------

INSERT INTO `Product` (`venueDbId`, `name`, `sortOrder`, `numberOfPeople`, `numberOfWristbands`,
    `price`, `dateTimeUTCAdded`, `active`, `colourCode`, `shape`, `priceCanBeEdited`,
    `priceShouldBeNegative`, `visible`, `row`, `column`, `partyItemStatus`)
SELECT v.venueDbId, 'Glow Night Entry', 10, 1, 1, 22.00, UTC_TIMESTAMP() - INTERVAL 60 DAY, 1,
       '26:188:156', 'Rounded', 0, 0, 1, 3, 2, 'NonPartyItem'
FROM `Venue` v WHERE v.venueDbId IN (2, 7);

UPDATE `VenueComplianceQuestion` SET `sortOrder` = 0
WHERE `venueDbId` IN (2, 7) AND `complianceQuestionDbId` = 7;

-- ---------------------------------------------------------------------------------------

DROP TABLE `DemoOrderSlot`;
DROP TABLE `DemoProduct`;
DROP TABLE `DemoSeq`;
