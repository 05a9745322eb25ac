-- Demo data of the shared tables of the console database that the demo's stand-ins make on
-- the demo server: the equipment catalogue, the questions, staff types and training
-- documents, and every venue's equipment with its annual inspections. Loaded once, after
-- the shared tables (database/schema/console.sql) and each venue's own tables exist; each
-- venue's own tables then get console-demo-venue.sql. "{headoffice}" stands for the demo's
-- head-office database.

SET NAMES utf8mb4;

-- The types are the consoles' own (Castle, Castle-Addon, Blower, Venue, Cooler, Comms,
-- Other): an inflatable is a "Castle", and an add-on's code is its castle's with "-A".
INSERT INTO Equipment (equipmentCode, equipmentName, equipmentType) VALUES
    ('CASTLE-L', 'Large Castle', 'Castle'),
    ('CASTLE-L-A', 'Large Castle Slide Add-on', 'Castle-Addon'),
    ('CASTLE-S', 'Small Castle', 'Castle'),
    ('SLIDE-T', 'Tower Slide', 'Castle'),
    ('BLOWER-1', 'Blower 1.5 kW', 'Blower'),
    ('MAT-SAFE', 'Safety Mat', 'Other'),
    ('OBST-30', 'Obstacle Course 30 m', 'Castle');

INSERT INTO StaffType (staffTypeDbId, staffType) VALUES
    (1, 'Setup Staff'),
    (2, 'Floor Staff'),
    (3, 'Reception Staff'),
    (4, 'Duty Manager');

INSERT INTO EquipmentQuestion (equipmentQuestionDbId, questionText, responseType, compulsory,
    buttonText, buttonSlotString, responseTypeSlots) VALUES
    (1, 'Anchor points secure?', 'YES_NO', 1, 'Anchors', '', ''),
    (2, 'Seams and fabric free of tears?', 'YES_NO', 1, 'Fabric', '', ''),
    (3, 'Blower intake clear?', 'YES_NO', 1, 'Blower', '', ''),
    (4, 'Pressure reading (Pa)', 'NUMBER', 0, 'Pressure', '', ''),
    (5, 'Annual structural inspection passed?', 'YES_NO', 1, 'Annual', '', '');

INSERT INTO TrainingDocument (trainingDocumentDbId, staffTypeDbId, equipmentCode, countryCode,
    current, docName, version, releaseDateUTC, trainingDocumentURL) VALUES
    (1, 1, 'CASTLE-L', 0, 1, 'Large castle setup', '3', UTC_TIMESTAMP() - INTERVAL 200 DAY, 'https://files.example.invalid/castle-setup.pdf'),
    (2, 2, NULL, 0, 1, 'Floor supervision', '2', UTC_TIMESTAMP() - INTERVAL 300 DAY, 'https://files.example.invalid/floor.pdf'),
    (3, 3, NULL, 0, 1, 'Reception and wristbands', '5', UTC_TIMESTAMP() - INTERVAL 100 DAY, 'https://files.example.invalid/reception.pdf'),
    (4, 4, NULL, 0, 1, 'Duty manager handbook', '4', UTC_TIMESTAMP() - INTERVAL 150 DAY, 'https://files.example.invalid/manager.pdf'),
    (5, 1, 'BLOWER-1', 0, 0, 'Blower safety (old)', '1', UTC_TIMESTAMP() - INTERVAL 700 DAY, 'https://files.example.invalid/blower-old.pdf');

-- Every venue has one of each item (the test venue two), numbered TRN-<venue>-<item>; four
-- spare items are in no venue now.
INSERT INTO Inventory (serialNumber, equipmentCode)
SELECT CONCAT('TRN-', LPAD(v.venueDbId, 2, '0'), '-', LPAD(e.n, 3, '0')), e.equipmentCode
FROM {headoffice}.Venue v
JOIN (SELECT equipmentCode, ROW_NUMBER() OVER (ORDER BY equipmentCode) AS n FROM Equipment) e
    ON v.country <> 'Test' OR e.n <= 2;

INSERT INTO Inventory (serialNumber, equipmentCode) VALUES
    ('TRN-SPARE-001', 'BLOWER-1'), ('TRN-SPARE-002', 'CASTLE-L'),
    ('TRN-SPARE-003', 'CASTLE-S'), ('TRN-SPARE-004', 'MAT-SAFE');

INSERT INTO StadiumEquipment (serialNumber, stadiumId, dateDeployedToStadium)
SELECT i.serialNumber, CAST(SUBSTRING(i.serialNumber, 5, 2) AS UNSIGNED),
       CURDATE() - INTERVAL (100 + CAST(SUBSTRING(i.serialNumber, 5, 2) AS UNSIGNED) * 20
                             + CAST(RIGHT(i.serialNumber, 3) AS UNSIGNED) * 7) DAY
FROM Inventory i
WHERE i.serialNumber NOT LIKE 'TRN-SPARE-%';

-- Each spare stood at an Australian venue before (the first spare at the first venue...).
INSERT INTO StadiumEquipmentArchive (serialNumber, stadiumId, dateDeployedToStadium, dateLeftStadium)
VALUES ('TRN-SPARE-001', 1, CURDATE() - INTERVAL 600 DAY, CURDATE() - INTERVAL 120 DAY),
       ('TRN-SPARE-002', 2, CURDATE() - INTERVAL 500 DAY, CURDATE() - INTERVAL 150 DAY),
       ('TRN-SPARE-003', 3, CURDATE() - INTERVAL 400 DAY, CURDATE() - INTERVAL 90 DAY),
       ('TRN-SPARE-004', 4, CURDATE() - INTERVAL 300 DAY, CURDATE() - INTERVAL 60 DAY);

INSERT INTO AnnualInspectionLog (serialNumber, stadiumId, equipmentQuestionDbId, dateTimeSystem,
    systemUTCOffset, ticked, extraData, submittedDateTimeUTC)
SELECT se.serialNumber, se.stadiumId, 5, NOW() - INTERVAL 60 DAY, 0, 1, 'Passed',
       UTC_TIMESTAMP() - INTERVAL 60 DAY
FROM StadiumEquipment se;

-- A data record on each venue's large castle: what its last repair found.
INSERT INTO EquipmentDataRecord (serialNumber, addedDateTimeUTC, addedByAdminUserDbId, summary, text)
SELECT se.serialNumber, UTC_TIMESTAMP() - INTERVAL 40 DAY, 1, 'Seam repaired',
       'Entrance seam restitched and pressure tested.'
FROM StadiumEquipment se WHERE se.serialNumber LIKE 'TRN-__-002';

-- The consoles of the venues where the spares stood noted a fault on each there: what a venue's
-- console noted stays that venue's when the item moves on.
INSERT INTO InventoryFault_1 (serialNumber, stadiumId, staffDbId, raisedDateTimeSystem, comments, emailed,
    submittedDateTimeUTC)
VALUES ('TRN-SPARE-001', 1, NULL, NOW() - INTERVAL 200 DAY,
        'Blower cut out during a party; a staff member hurt a hand on the intake', 1,
        UTC_TIMESTAMP() - INTERVAL 200 DAY);
INSERT INTO InventoryFault_2 (serialNumber, stadiumId, staffDbId, raisedDateTimeSystem, comments, emailed,
    submittedDateTimeUTC)
VALUES ('TRN-SPARE-002', 2, NULL, NOW() - INTERVAL 180 DAY, 'Turret seam split at the back', 1,
        UTC_TIMESTAMP() - INTERVAL 180 DAY);
INSERT INTO InventoryFault_3 (serialNumber, stadiumId, staffDbId, raisedDateTimeSystem, comments, emailed,
    submittedDateTimeUTC)
VALUES ('TRN-SPARE-003', 3, NULL, NOW() - INTERVAL 120 DAY, 'Slow to inflate; valve replaced', 1,
        UTC_TIMESTAMP() - INTERVAL 120 DAY);
INSERT INTO InventoryFault_4 (serialNumber, stadiumId, staffDbId, raisedDateTimeSystem, comments, emailed,
    submittedDateTimeUTC)
VALUES ('TRN-SPARE-004', 4, NULL, NOW() - INTERVAL 70 DAY, 'Mat edge frayed near the entrance', 1,
        UTC_TIMESTAMP() - INTERVAL 70 DAY);
