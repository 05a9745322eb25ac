-- Demo data of one venue's own console tables: its staff with their sign-ins, training and
-- notes, the daily equipment checks, a fault with its repair, and its line in the synchronise
-- log. Run for each venue, with "_xx" standing for the venue's table suffix, "{stadiumId}" for
-- its id and "{headoffice}" for the demo's head-office database.

INSERT INTO Staff_xx (staffDbId, stadiumId, name, dateOfBirth, emailAddress, staffTypeDbId,
    submittedDateTimeUTC, updatedDateTimeUTC, submittedUpdatedDateTimeUTC, dataFileType)
SELECT p.n, {stadiumId}, p.name, DATE('1990-01-15') + INTERVAL p.n YEAR,
       CONCAT(LOWER(SUBSTRING_INDEX(p.name, ' ', 1)), '.{stadiumId}@example.invalid'),
       1 + MOD(p.n - 1, 4), UTC_TIMESTAMP() - INTERVAL (300 + p.n) DAY,
       UTC_TIMESTAMP() - INTERVAL (30 + p.n) DAY, UTC_TIMESTAMP() - INTERVAL (30 + p.n) DAY, 0
FROM (SELECT 1 AS n, 'Sam Lee' AS name UNION SELECT 2, 'Alex Brown' UNION SELECT 3, 'Jo Smith'
      UNION SELECT 4, 'Chris Tan' UNION SELECT 5, 'Pat Kim' UNION SELECT 6, 'Riley Ng') p
JOIN {headoffice}.Venue v ON v.venueDbId = {stadiumId}
WHERE v.country <> 'Test' OR p.n <= 2;

-- Sign-ins over the last four weeks in the venue's local time, today's among them.
INSERT INTO StaffSignon_xx (staffDbId, stadiumId, dateTimeSystem, systemUTCOffset, comments,
    submittedDateTimeUTC, dataFileType)
SELECT s.staffDbId, {stadiumId},
       UTC_TIMESTAMP() + INTERVAL ROUND(v.gmtOffsetHours * 60) MINUTE - INTERVAL (d.n * 24 + s.staffDbId) HOUR,
       ROUND(v.gmtOffsetHours * 3600), '', UTC_TIMESTAMP() - INTERVAL (d.n * 24 + s.staffDbId) HOUR, 0
FROM Staff_xx s
JOIN {headoffice}.Venue v ON v.venueDbId = {stadiumId}
JOIN (SELECT 0 AS n UNION SELECT 1 UNION SELECT 2 UNION SELECT 3 UNION SELECT 6 UNION SELECT 13
      UNION SELECT 20 UNION SELECT 27) d
WHERE MOD(s.staffDbId + d.n, 3) <> 2 OR d.n = 0;

INSERT INTO StaffTrainingDocuments_xx (staffDbId, stadiumId, trainingDocumentDbId,
    dateTimeReadSystem, systemUTCOffset, comments, submittedDateTimeUTC, dataFileType)
SELECT s.staffDbId, {stadiumId}, t.trainingDocumentDbId, NOW() - INTERVAL (20 + s.staffDbId) DAY,
       0, 'Read and understood', UTC_TIMESTAMP() - INTERVAL (20 + s.staffDbId) DAY, 0
FROM Staff_xx s JOIN TrainingDocument t ON t.staffTypeDbId = s.staffTypeDbId AND t.current = 1;

INSERT INTO StaffNotation_xx (staffDbId, stadiumId, notatorStaffDbId, dateTimeSystem,
    shortDescription, notation, submittedDateTimeUTC)
SELECT 2, {stadiumId}, 1, NOW() - INTERVAL 12 DAY, 'Great with parties',
       'Ran three parties on Saturday without help.', UTC_TIMESTAMP() - INTERVAL 12 DAY
FROM Staff_xx WHERE staffDbId = 2;

-- The daily checks of the last six weeks, before opening: the month since the last invoice,
-- whose first day the setup inspection report offers, included.
INSERT INTO StadiumEquipmentLog_xx (serialNumber, stadiumId, equipmentQuestionDbId, staffDbId,
    dateTimeSystem, systemUTCOffset, ticked, extraData, submittedDateTimeUTC)
SELECT se.serialNumber, {stadiumId}, q.equipmentQuestionDbId, 1,
       TIMESTAMP(CURDATE() - INTERVAL d.n DAY) + INTERVAL 8 HOUR, ROUND(v.gmtOffsetHours * 3600), 1,
       IF(q.equipmentQuestionDbId = 4, '410', ''),
       TIMESTAMP(CURDATE() - INTERVAL d.n DAY) + INTERVAL 8 HOUR - INTERVAL ROUND(v.gmtOffsetHours * 60) MINUTE
FROM StadiumEquipment se
JOIN EquipmentQuestion q ON q.equipmentQuestionDbId <= 4
JOIN {headoffice}.Venue v ON v.venueDbId = {stadiumId}
JOIN (WITH RECURSIVE days(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM days WHERE n < 45)
      SELECT n FROM days) d
WHERE se.stadiumId = {stadiumId};

INSERT INTO InventoryFault_xx (serialNumber, stadiumId, staffDbId, raisedDateTimeSystem, comments,
    emailed, submittedDateTimeUTC)
SELECT MIN(se.serialNumber), {stadiumId}, 2, NOW() - INTERVAL 9 DAY,
       'Small tear near the entrance seam', 1, UTC_TIMESTAMP() - INTERVAL 9 DAY
FROM StadiumEquipment se WHERE se.stadiumId = {stadiumId};

INSERT INTO InventoryFaultLog_xx (inventoryFaultDbId, dateTimeUTC, action, comments)
SELECT inventoryFaultDbId, UTC_TIMESTAMP() - INTERVAL 8 DAY, 'Sent for repair', 'Repairer booked'
FROM InventoryFault_xx;

-- The venue's console last synchronised a few minutes ago (the test venue's needs a clean
-- update).
INSERT INTO VenueData (venueDbId, name, userId, versionNumber, tabletlastSynchedDateTimeVenue,
    venueLastSuccessfulSynchronisedDateTimeVenue, needsCleanUpdateFromServer, gmtOffsetHours)
SELECT v.venueDbId, v.name, v.userId, CONCAT('4.', MOD(v.venueDbId, 3), '.', v.venueDbId),
       UTC_TIMESTAMP() + INTERVAL ROUND(v.gmtOffsetHours * 60) MINUTE - INTERVAL (v.venueDbId * 4) MINUTE,
       UTC_TIMESTAMP() + INTERVAL ROUND(v.gmtOffsetHours * 60) MINUTE - INTERVAL (v.venueDbId * 4) MINUTE,
       v.country = 'Test', v.gmtOffsetHours
FROM {headoffice}.Venue v WHERE v.venueDbId = {stadiumId};

UPDATE VenueVersion SET version = 10 + {stadiumId}, updatedDateTimeUTC = UTC_TIMESTAMP() - INTERVAL 1 DAY
WHERE stadiumId = {stadiumId};

-- The consoles keep signatures and fault photos in picture columns of their own tables, which
-- the tables made by head office lack: the demo's venues have them, with a signature on every
-- staff record, sign-in and training read (that of a training read as Base64 text, as older
-- consoles stored it) and a photo of the fault.
ALTER TABLE Staff_xx ADD COLUMN IF NOT EXISTS signature LONGBLOB NULL;
ALTER TABLE StaffSignon_xx ADD COLUMN IF NOT EXISTS signature LONGBLOB NULL;
ALTER TABLE StaffTrainingDocuments_xx ADD COLUMN IF NOT EXISTS signature LONGBLOB NULL;
ALTER TABLE InventoryFaultImage_xx ADD COLUMN IF NOT EXISTS image LONGBLOB NULL;

UPDATE Staff_xx SET signature = FROM_BASE64('iVBORw0KGgoAAAANSUhEUgAAAMgAAAA8CAIAAACsOWLGAAABuUlEQVR42u3bO3KEMBBF0V6EY6/Tux8HrnLgYCyk1v/cIpwB+ukiBEjxAjoQIgCxQCwQCyAWiAViAcQCsUAsgFggFogFEAvEArEAYoFYINYZfHx+/WzamFjJSv3ZGE+sZKUWacvFjSdWjVJzW3HZEyPWg2b79zekJ9azZltwfFNyej30mu5uTLxkB1s13q066VvObZ1+MWZZ1Vhqy9/HRFxxlJZYym+4Y/SKuUrVldoe0DCxeowXS3Ieds8dLVZFnSXVJkbTNdz0O1pWgMOeY6K3VSkjsB6deb9wE71ftsufIFZ7qcPGBz2SHfNwlxJIV7ditVgHDznTd9tV1k7d9upidb1YVxtlz3omWP/SShZr39fH6S/Vdiw//bRjcfE3cmvfBHq4FStbv5FbZ5SfWEKwqr2KMz4h57ZjsKrRj/MSSKklWNXilgTyxTpyFlHdXIkjE2isKyYee2u3bkjg/RyyVrF+d3HJZO0SaY4P4X1DlxQeT49xySKTws/hlyRQIUCNWK87uG35w9MQEsZY1y7+vNyqlp7FEvvWAQeIBWKBWACxQCwQCyAWiAViAcQCsUAsgFggFjbkGwrT29USHGe5AAAAAElFTkSuQmCC');
UPDATE StaffSignon_xx SET signature = FROM_BASE64('iVBORw0KGgoAAAANSUhEUgAAAMgAAAA8CAIAAACsOWLGAAABuUlEQVR42u3bO3KEMBBF0V6EY6/Tux8HrnLgYCyk1v/cIpwB+ukiBEjxAjoQIgCxQCwQCyAWiAViAcQCsUAsgFggFogFEAvEArEAYoFYINYZfHx+/WzamFjJSv3ZGE+sZKUWacvFjSdWjVJzW3HZEyPWg2b79zekJ9azZltwfFNyej30mu5uTLxkB1s13q066VvObZ1+MWZZ1Vhqy9/HRFxxlJZYym+4Y/SKuUrVldoe0DCxeowXS3Ieds8dLVZFnSXVJkbTNdz0O1pWgMOeY6K3VSkjsB6deb9wE71ftsufIFZ7qcPGBz2SHfNwlxJIV7ditVgHDznTd9tV1k7d9upidb1YVxtlz3omWP/SShZr39fH6S/Vdiw//bRjcfE3cmvfBHq4FStbv5FbZ5SfWEKwqr2KMz4h57ZjsKrRj/MSSKklWNXilgTyxTpyFlHdXIkjE2isKyYee2u3bkjg/RyyVrF+d3HJZO0SaY4P4X1DlxQeT49xySKTws/hlyRQIUCNWK87uG35w9MQEsZY1y7+vNyqlp7FEvvWAQeIBWKBWACxQCwQCyAWiAViAcQCsUAsgFggFjbkGwrT29USHGe5AAAAAElFTkSuQmCC');
UPDATE StaffTrainingDocuments_xx SET signature = 'iVBORw0KGgoAAAANSUhEUgAAAMgAAAA8CAIAAACsOWLGAAABuUlEQVR42u3bO3KEMBBF0V6EY6/Tux8HrnLgYCyk1v/cIpwB+ukiBEjxAjoQIgCxQCwQCyAWiAViAcQCsUAsgFggFogFEAvEArEAYoFYINYZfHx+/WzamFjJSv3ZGE+sZKUWacvFjSdWjVJzW3HZEyPWg2b79zekJ9azZltwfFNyej30mu5uTLxkB1s13q066VvObZ1+MWZZ1Vhqy9/HRFxxlJZYym+4Y/SKuUrVldoe0DCxeowXS3Ieds8dLVZFnSXVJkbTNdz0O1pWgMOeY6K3VSkjsB6deb9wE71ftsufIFZ7qcPGBz2SHfNwlxJIV7ditVgHDznTd9tV1k7d9upidb1YVxtlz3omWP/SShZr39fH6S/Vdiw//bRjcfE3cmvfBHq4FStbv5FbZ5SfWEKwqr2KMz4h57ZjsKrRj/MSSKklWNXilgTyxTpyFlHdXIkjE2isKyYee2u3bkjg/RyyVrF+d3HJZO0SaY4P4X1DlxQeT49xySKTws/hlyRQIUCNWK87uG35w9MQEsZY1y7+vNyqlp7FEvvWAQeIBWKBWACxQCwQCyAWiAViAcQCsUAsgFggFjbkGwrT29USHGe5AAAAAElFTkSuQmCC';

INSERT INTO InventoryFaultImage_xx (inventoryFaultDbId, comments, submittedDateTimeUTC, dataFileType, image)
SELECT inventoryFaultDbId, 'The tear, before the repair', UTC_TIMESTAMP() - INTERVAL 9 DAY, 0,
       FROM_BASE64('iVBORw0KGgoAAAANSUhEUgAAAJYAAABkCAIAAADrOV6nAAAA4ElEQVR42u3RsQ3AIAxFQSahZgjmZCaPk5oqE0SiIIpMTnq9rX9lxFTqigkQCqEQIrQCQiEUQoRCKIRCiFAIhVAIEQqhEAohwoeuqIttfGv9qK8QIkSIECFChAgRIkSIECFChAgRIkSIECFChAjPINRLIURoRIRCiBAhQiEUQoQIf00YrenbECI0IkIhRIgQoRAKIUKECIVQCBEiRCiEQogQIUIhFEKECBEKoRAiRIhQCIUQIUKEQiiECBEiFEIhRIgQoRBqJ2EfXalDiFAIhRChFRAKoRAiFEIhFEKEStwNAqAeVBIgD2cAAAAASUVORK5CYII=')
FROM InventoryFault_xx;
